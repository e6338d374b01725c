// The bounded reader: reads inside the view, the sticky flag at its end,
// children clamped to their parents and to the source.
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "common/TestSupport.h"
#include "io/ByteView.h"
#include "io/MemorySource.h"
#include "io/Readers.h"

namespace zan {
namespace {

using zantest::Bytes;

// Drives ByteView over small byte strings held in memory. A test builds its bytes, wraps them in
// this fixture and opens one or more views on the shared handle. Position and overrun flag belong
// to the view, not the handle, so the expectations follow one view's state from read to read. The
// order of calls inside a test therefore matters.
struct ViewFixture {
    explicit ViewFixture(const Bytes& bytes) : mem(bytes.vec()), handle(&mem) {}
    // Must stay above handle: members are built in declaration order, and handle is given this
    // one's address.
    MemorySource mem;
    SourceHandle handle;
};

TEST(ByteView, ReadsBothByteOrders) {
    ViewFixture f(Bytes().BE16(0x1234).BE24(0x56789A).BE32(0xDEADBEEF).BE64(0x0102030405060708ull)
                      .LE16(0x1234).LE32(0xCAFEBABE).LE64(0x1122334455667788ull).U8(0x01).U8(0x02).U8(0x03));
    ByteView v(f.handle);
    EXPECT_EQ(v.BE16(), 0x1234);
    EXPECT_EQ(v.BE24(), 0x56789Au);
    EXPECT_EQ(v.BE32(), 0xDEADBEEFu);
    EXPECT_EQ(v.BE64(), 0x0102030405060708ull);
    EXPECT_EQ(v.LE16(), 0x1234);
    EXPECT_EQ(v.LE32(), 0xCAFEBABEu);
    EXPECT_EQ(v.LE64(), 0x1122334455667788ull);
    // The three single bytes 01 02 03, low byte first, make 0x030201. They are the last of the 34
    // bytes, so the view is at its end without having overrun.
    EXPECT_EQ(v.LE24(), 0x030201u);
    EXPECT_TRUE(v.AtEnd());
    EXPECT_FALSE(v.RanOut());
}

TEST(ByteView, AReadAcrossTheEndReadsNothingAndSticks) {
    ViewFixture f(Bytes().BE32(0x11223344).U8(0x55).U8(0x66));
    ByteView v(f.handle);
    v.Skip(4);
    // The result is 0, not a partial 0x5566, and the position goes to the end, so the U8 below
    // finds nothing either.
    EXPECT_EQ(v.BE32(), 0u) << "only two bytes are left";
    EXPECT_TRUE(v.RanOut());
    EXPECT_TRUE(v.AtEnd());
    EXPECT_EQ(v.U8(), 0u);
    v.Seek(0);
    EXPECT_EQ(v.BE32(), 0x11223344u);
    EXPECT_TRUE(v.RanOut()) << "the flag stays set";
}

TEST(ByteView, ChildIsClampedToItsParentAndTheSource) {
    ViewFixture f(Bytes().Zeros(8).BE32(0xAABBCCDD).Zeros(4));
    ByteView whole(f.handle);
    ByteView parent(f.handle, 4, 1000);
    EXPECT_EQ(parent.End(), 16u) << "cut to the source's size";
    parent.Skip(4);
    // The child starts at the parent's position, 4 + 4 = 8, counted from the start of the source.
    // The huge size needs 64 bits and is cut to the parent's end.
    ByteView child = parent.Child(1ull << 40);
    EXPECT_EQ(child.Begin(), 8u);
    EXPECT_EQ(child.End(), 16u);
    EXPECT_EQ(parent.Position(), 8u) << "Child does not move the parent";
    EXPECT_EQ(child.BE32(), 0xAABBCCDDu);
    // Covers bytes 12 and 13, so a four-byte read fails although the source goes on to 16. The
    // overrun marks inner alone.
    ByteView inner = child.Child(2);
    EXPECT_EQ(inner.BE32(), 0u);
    EXPECT_TRUE(inner.RanOut()) << "a child cannot read past its own end";
    EXPECT_FALSE(child.RanOut());
    EXPECT_TRUE(parent.Seek(child.End()));
    EXPECT_TRUE(parent.AtEnd());
    // Position 16, the end itself, was accepted above; 17 is refused and sets the flag.
    EXPECT_FALSE(parent.Seek(17));
    EXPECT_TRUE(parent.RanOut());
    EXPECT_EQ(whole.Size(), 16u);
}

TEST(ByteView, TakeStepsPastTheChild) {
    ViewFixture f(Bytes().Text("abcd").Text("efgh"));
    ByteView v(f.handle);
    ByteView first = v.Take(4);
    EXPECT_EQ(first.Text(4), "abcd");
    EXPECT_EQ(v.Position(), 4u);
    ByteView rest = v.Take(100);
    EXPECT_EQ(rest.Size(), 4u);
    EXPECT_TRUE(v.RanOut()) << "the size asked for ran past the end";
}

TEST(ByteView, BytesNeverAllocatesMoreThanTheViewHolds) {
    ViewFixture f(Bytes().Text("0123456789"));
    ByteView v(f.handle);
    // Adding SIZE_MAX to a position would wrap round. The oversized request gives nothing, not the
    // ten bytes present.
    EXPECT_TRUE(v.Bytes(SIZE_MAX).empty());
    EXPECT_TRUE(v.RanOut());
    ByteView w(f.handle);
    const std::vector<uint8_t> five = w.Bytes(5);
    ASSERT_EQ(five.size(), 5u);
    EXPECT_EQ(five[4], '4');
    // Unlike Bytes, Text returns what is left, here five characters, and still sets the flag.
    EXPECT_EQ(w.Text(100), "56789");
    EXPECT_TRUE(w.RanOut());
}

TEST(ByteView, ViewsOverOneHandleKeepTheirOwnPositions) {
    ViewFixture f(Bytes().BE32(1).BE32(2).BE32(3));
    ByteView a(f.handle, 0, 12);
    ByteView b(f.handle, 8, 12);
    EXPECT_EQ(a.BE32(), 1u);
    EXPECT_EQ(b.BE32(), 3u);
    EXPECT_EQ(a.BE32(), 2u);
}

TEST(ByteView, GuidInAsfByteOrder) {
    // 75B22630-668E-11CF-A6D9-00AA0062CE6C, the ASF header object.
    ViewFixture f(Bytes{0x30, 0x26, 0xB2, 0x75, 0x8E, 0x66, 0xCF, 0x11,
                        0xA6, 0xD9, 0x00, 0xAA, 0x00, 0x62, 0xCE, 0x6C});
    ByteView v(f.handle);
    const Guid g = v.GuidLE();
    // Data1 to Data3 are stored low byte first (30 26 B2 75 gives 0x75B22630), while Data4 keeps
    // its bytes in file order.
    EXPECT_EQ(g.Data1, 0x75B22630u);
    EXPECT_EQ(g.Data2, 0x668E);
    EXPECT_EQ(g.Data3, 0x11CF);
    EXPECT_EQ(g.Data4[0], 0xA6);
    EXPECT_EQ(g.Data4[7], 0x6C);
}

}  // namespace
}  // namespace zan
