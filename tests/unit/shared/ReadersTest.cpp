// The typed reads of a SourceHandle, memory loaders and the bit reader.
#include <gtest/gtest.h>

#include <ostream>

#include <memory>
#include <string>
#include <vector>

#include "common/TestSupport.h"
#include "io/BitReader.h"
#include "io/Guid.h"
#include "io/MemorySource.h"
#include "io/Readers.h"
#include "io/SourceHandle.h"

namespace zan {
namespace {

// A handle over bytes, positioned at `at` by reading (a memory source
// refuses a seek to its end, a read may end there).
struct Over {
    // If the bytes run out before `at`, the position check reports it here, so a test doesn't go
    // on from the wrong place unnoticed.
    explicit Over(std::vector<uint8_t> bytes, int64_t at = 0) : mem(std::move(bytes)), h(&mem) {
        uint8_t b = 0;
        for (int64_t i = 0; i < at; ++i) h.ReadU8(&b);
        EXPECT_EQ(h.position, static_cast<uint64_t>(at));
    }
    // Has to be declared before h: members are initialised in the order of their declaration, and
    // h is given the address of mem. A copied Over would have a handle that still refers to the
    // mem of the first.
    MemorySource mem;
    SourceHandle h;
};

// The first three fields are stored little-endian and the last eight bytes in plain order, so 30
// 26 B2 75 is read as 0x75B22630.
constexpr uint8_t kAsfHeaderGuidBytes[16] = {0x30, 0x26, 0xB2, 0x75, 0x8E, 0x66, 0xCF, 0x11,
                                             0xA6, 0xD9, 0x00, 0xAA, 0x00, 0x62, 0xCE, 0x6C};
constexpr Guid kAsfHeaderGuid = {0x75B22630, 0x668E, 0x11CF, {0xA6, 0xD9, 0x00, 0xAA, 0x00, 0x62, 0xCE, 0x6C}};

TEST(Readers, GuidInAsfByteOrder) {
    Over o(std::vector<uint8_t>(std::begin(kAsfHeaderGuidBytes), std::end(kAsfHeaderGuidBytes)));
    Guid g{};
    ASSERT_EQ(o.h.ReadGuid(&g), 1u);
    EXPECT_TRUE(g == kAsfHeaderGuid);
}

// One byte short of the 16 that a GUID takes.
TEST(Readers, GuidFailsWhenShort) {
    Over o(std::vector<uint8_t>(std::begin(kAsfHeaderGuidBytes), std::begin(kAsfHeaderGuidBytes) + 15));
    Guid g{};
    EXPECT_EQ(o.h.ReadGuid(&g), 0u);
}

// The reads take 1 + 2 + 4 bytes and so use up all seven, with the low byte first: 02 03 gives
// 0x0302. The next read then has to fail, as do a 16-bit read of one byte and a 32-bit read of
// three.
TEST(SourceHandleReads, SucceedOnlyWithEveryByte) {
    Over o({1, 2, 3, 4, 5, 6, 7});
    uint8_t b = 0;
    uint16_t w = 0;
    uint32_t d = 0;
    ASSERT_EQ(o.h.ReadU8(&b), 1u);
    EXPECT_EQ(b, 1u);
    ASSERT_EQ(o.h.ReadU16(&w), 1u);
    EXPECT_EQ(w, 0x0302u);
    ASSERT_EQ(o.h.ReadU32(&d), 1u);
    EXPECT_EQ(d, 0x07060504u);
    EXPECT_EQ(o.h.ReadU8(&b), 0u);
    Over odd({9});
    EXPECT_EQ(odd.h.ReadU16(&w), 0u);
    Over three({9, 9, 9});
    EXPECT_EQ(three.h.ReadU32(&d), 0u);
}

// After the skipped byte, the low half finds its four bytes but the high half only two. The preset
// value shows that the low half alone is not stored.
TEST(SourceHandleReads, U64WithSixBytesLeftFails) {
    Over o({0xFF, 1, 2, 3, 4, 5, 6}, 1);
    uint64_t v = 0x1122334455667788ull;
    EXPECT_EQ(o.h.ReadU64(&v), 0u);
    EXPECT_EQ(v, 0x1122334455667788ull) << "out is written only when both halves were read";
}

TEST(SourceHandleReads, U64LowHalfFirst) {
    Over o({1, 0, 0, 0, 2, 0, 0, 0});
    uint64_t v = 0;
    ASSERT_EQ(o.h.ReadU64(&v), 1u);
    EXPECT_EQ(v, 0x0000000200000001ull);
}

TEST(Loaders, DecodeMemory) {
    const uint8_t p[8] = {0x01, 0x02, 0x03, 0x04, 0x05, 0x06, 0x07, 0x08};
    EXPECT_EQ(LoadBE16(p), 0x0102u);
    EXPECT_EQ(LoadBE24(p), 0x010203u);
    EXPECT_EQ(LoadBE32(p), 0x01020304u);
    EXPECT_EQ(LoadLE16(p), 0x0201u);
    EXPECT_EQ(LoadLE32(p), 0x04030201u);
    EXPECT_EQ(LoadBE64(p), 0x0102030405060708ull);
    EXPECT_EQ(LoadLE64(p), 0x0807060504030201ull);
    // FourCC gives what LoadBE32 would read from the same four characters, and FourCCLE what
    // LoadLE32 would.
    EXPECT_EQ(FourCC("RIFF"), 0x52494646u);
    EXPECT_EQ(FourCCLE("RIFF"), 0x46464952u);
}

// ---- BitReader ------------------------------------------------------------

// Bits written as text ("0100"), packed MSB first, followed by one-bits
// and a spare byte so that the code never ends on the refused boundary.
std::vector<uint8_t> Pack(const std::string& bits) {
    // The bytes start as all ones, so the bits after the code are ones already. "010" takes (3 +
    // 7) / 8 + 1 = 2 bytes and becomes 5F FF.
    std::vector<uint8_t> out((bits.size() + 7) / 8 + 1, 0xFF);
    for (size_t i = 0; i < bits.size(); ++i) {
        const uint8_t mask = static_cast<uint8_t>(0x80u >> (i % 8));
        if (bits[i] == '1') out[i / 8] |= mask;
        else out[i / 8] &= static_cast<uint8_t>(~mask);
    }
    return out;
}

struct GolombCase {
    const char* bits;
    uint32_t ue;
    int32_t se;
};

void PrintTo(const GolombCase& c, std::ostream* os) { *os << c.bits; }

class ExpGolomb : public ::testing::TestWithParam<GolombCase> {};

// The signed value is read from the same bits by a second reader, since the first has moved past
// them. The offset check proves that exactly the code was consumed and none of the padding.
TEST_P(ExpGolomb, DecodesCode) {
    const GolombCase& c = GetParam();
    const auto buf = Pack(c.bits);
    BitReader ue(buf.data(), static_cast<int32_t>(buf.size()));
    EXPECT_EQ(ReadUe(&ue), c.ue) << c.bits;
    EXPECT_EQ(ue.bitOffset, static_cast<int32_t>(std::string(c.bits).size()));
    EXPECT_FALSE(ue.failed);
    BitReader se(buf.data(), static_cast<int32_t>(buf.size()));
    EXPECT_EQ(ReadSe(&se), c.se) << c.bits;
}

// With n leading zeros the unsigned value is 2^n - 1 plus the n info bits: 000011111 is 15 + 15 =
// 30. Signed values alternate, odd ones positive and even ones negative: 1 is 1, 2 is -1, 30 is
// -15 and 255 is 128.
INSTANTIATE_TEST_SUITE_P(Codes, ExpGolomb,
                         ::testing::Values(GolombCase{"1", 0, 0}, GolombCase{"010", 1, 1}, GolombCase{"011", 2, -1},
                                           GolombCase{"00100", 3, 2}, GolombCase{"00101", 4, -2},
                                           GolombCase{"0001000", 7, 4}, GolombCase{"000011111", 30, -15},
                                           GolombCase{"00000000100000000", 255, 128}));

TEST(BitReaderTest, ReadsMsbFirstAcrossBytes) {
    const uint8_t buf[] = {0xA5, 0x3C, 0xFF};
    BitReader br(buf, 3);
    EXPECT_EQ(ReadBits(3, &br), 0b101u);
    EXPECT_EQ(ReadBits(9, &br), 0b001010011u);
    EXPECT_EQ(ReadFlag(&br), 1u);
    EXPECT_EQ(br.bitOffset, 13);
    BitReader whole(buf, 3);
    ReadBits(4, &whole);
    // Starting at bit 4, these 16 bits touch all three bytes: 5 from the first, 3C, then F from
    // the last.
    EXPECT_EQ(ReadBits(16, &whole), 0x53CFu);
}

TEST(BitReaderTest, ThirtyTwoBits) {
    // The fifth byte is needed: with four, the read would end exactly on the boundary that the
    // reader refuses.
    const uint8_t buf[] = {0xDE, 0xAD, 0xBE, 0xEF, 0x01};
    BitReader br(buf, 5);
    EXPECT_EQ(ReadBits(32, &br), 0xDEADBEEFu);
    EXPECT_EQ(br.bitOffset, 32);
}

// The bound applies after the step: the last bit of byte lastByte cannot
// be read when the read ends exactly at the byte boundary.
TEST(BitReaderTest, BoundRefusesTheStepPastLastByte) {
    const uint8_t buf[] = {0xF0};
    BitReader br(buf, 1);
    EXPECT_EQ(ReadBits(7, &br), 0b1111000u);
    EXPECT_FALSE(br.failed);
    EXPECT_EQ(ReadBits(1, &br), 0u);
    EXPECT_TRUE(br.failed);
    EXPECT_EQ(br.bitOffset, 7) << "a failed read leaves bitOffset unchanged";
}

TEST(BitReaderTest, FailedReadLeavesOffset) {
    const uint8_t buf[] = {0xFF, 0xFF};
    BitReader br(buf, 2);
    ReadBits(3, &br);
    // 3 + 14 = 17 bits are more than the 16 there are. The widths 0 and 33 are refused as well and
    // move nothing, so the valid widths are 1 to 32.
    EXPECT_EQ(ReadBits(14, &br), 0u);
    EXPECT_EQ(br.bitOffset, 3);
    EXPECT_EQ(ReadBits(0, &br), 0u);
    EXPECT_EQ(ReadBits(33, &br), 0u);
    EXPECT_EQ(br.bitOffset, 3);
}

// A run of zero bits to the end of the buffer ends the read instead of
// running past the buffer (ASan watches the heap copy).
TEST(BitReaderTest, ZerosToTheEndFailUe) {
    for (int n : {1, 2, 5, 64}) {
        // The allocation has exactly n bytes, so a read just one byte too far leaves the heap
        // block and can be detected.
        auto buf = std::make_unique<uint8_t[]>(n);
        for (int i = 0; i < n; ++i) buf[i] = 0;
        BitReader br(buf.get(), n);
        EXPECT_EQ(ReadUe(&br), 0u);
        EXPECT_TRUE(br.failed);
        // The zeros already passed are given back: a failed code leaves the offset where the code
        // began.
        EXPECT_EQ(br.bitOffset, 0);
        BitReader se(buf.get(), n);
        EXPECT_EQ(ReadSe(&se), 0);
        EXPECT_TRUE(se.failed);
    }
}

TEST(BitReaderTest, InfoBitsPastTheBoundFail) {
    // 00001 wants four info bits; only three fit before the refused boundary.
    const uint8_t buf[] = {0x08};
    BitReader br(buf, 1);
    EXPECT_EQ(ReadUe(&br), 0u);
    EXPECT_TRUE(br.failed);
    // The offset is 0 and not 5: a failure in the info bits also undoes the prefix that was read
    // successfully.
    EXPECT_EQ(br.bitOffset, 0);
}

// A reader without a buffer and a null reader both give 0. The last case has a real byte but the
// length 0, so the length has to set the bound and not the pointer.
TEST(BitReaderTest, EmptyAndNull) {
    BitReader none;
    EXPECT_EQ(ReadBits(1, &none), 0u);
    EXPECT_EQ(ReadUe(&none), 0u);
    EXPECT_EQ(ReadBits(1, nullptr), 0u);
    EXPECT_EQ(ReadUe(nullptr), 0u);
    EXPECT_EQ(ReadSe(nullptr), 0);
    const uint8_t one[] = {0x80};
    BitReader empty(one, 0);
    EXPECT_EQ(ReadFlag(&empty), 0u);
    EXPECT_TRUE(empty.failed);
}

}  // namespace
}  // namespace zan
