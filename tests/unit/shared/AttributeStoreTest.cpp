// The attribute store and the keys every parser sets at construction.
#include <gtest/gtest.h>

#include <ostream>

#include <cstring>
#include <string>

#include "common/TestSupport.h"
#include "core/AttributeStore.h"
#include "io/MemorySource.h"
#include "parsers/audio/WavParser.h"
#include "parsers/picture/PictureTagParser.h"

namespace zan {
namespace {

// Everything one GetItem call returns. The zero defaults let a test tell an untouched field from a
// written one.
struct Item {
    uint32_t result = 0;
    uint32_t type = 0;
    void* data = nullptr;
    uint32_t size = 0;
};

// The data pointer is the store's own address, not a copy, so it must not be used after its key is
// replaced or the store is gone.
Item Get(AttributeStore& store, uint32_t key) {
    Item it;
    it.result = store.GetItem(key, &it.type, &it.data, &it.size);
    return it;
}

TEST(AttributeStore, StringKeepsACopyWithTerminator) {
    AttributeStore store;
    std::u16string text = u"PCM";
    store.SetString(13, text);
    // Changing the source after the call shows whether the store kept its own characters.
    text[0] = u'X';
    const Item it = Get(store, 13);
    ASSERT_EQ(it.result, ZAN_OK);
    EXPECT_EQ(it.type, 7u);
    // A string's size counts char16_t units without the terminator, so it is neither 4 nor the 6
    // bytes that the text takes.
    EXPECT_EQ(it.size, 3u);
    const auto* chars = static_cast<const char16_t*>(it.data);
    // Four units are compared so that the terminator is included. The explicit length is needed
    // because a u16string built from the bare literal would stop at the zero.
    EXPECT_EQ(std::u16string(chars, 4), std::u16string(u"PCM\0", 4));
}

TEST(AttributeStore, ReplacingKeepsOneValue) {
    AttributeStore store;
    store.SetU32(1, 0);
    store.SetU32(1, 512);
    int keys = 0;
    // Counting through ForEach would reveal a second entry for key 1, which a lookup alone could
    // hide.
    store.ForEach([&](uint32_t, const AttrValue&) { ++keys; });
    EXPECT_EQ(keys, 1);
    const Item it = Get(store, 1);
    EXPECT_EQ(it.type, 3u);
    EXPECT_EQ(it.size, 4u);
    EXPECT_EQ(*static_cast<uint32_t*>(it.data), 512u);
}

TEST(AttributeStore, ReplacementWithAnotherTypeReportsTheNewType) {
    AttributeStore store;
    store.SetString(5, u"text");
    store.SetU16(5, 0xBEEF);
    // The item is fetched again after each change, since a pointer from before a replacement may
    // no longer be valid.
    Item it = Get(store, 5);
    EXPECT_EQ(it.type, 2u);
    EXPECT_EQ(it.size, 2u);
    EXPECT_EQ(*static_cast<uint16_t*>(it.data), 0xBEEFu);
    // The length 3 leaves out the literal's terminator; blobs get no such extra unit in their
    // size.
    store.SetBlob(5, "abc", 3);
    it = Get(store, 5);
    EXPECT_EQ(it.type, 8u);
    EXPECT_EQ(it.size, 3u);
}

TEST(AttributeStore, BlobIsACopy) {
    AttributeStore store;
    uint8_t bytes[20];
    for (int i = 0; i < 20; ++i) bytes[i] = static_cast<uint8_t>(i);
    store.SetBlob(10, bytes, 20);
    // Overwriting the source with 0xFF would show up below if the store had kept only the pointer.
    std::memset(bytes, 0xFF, sizeof bytes);
    const Item it = Get(store, 10);
    EXPECT_EQ(it.type, 8u);
    ASSERT_EQ(it.size, 20u);
    for (int i = 0; i < 20; ++i) EXPECT_EQ(static_cast<uint8_t*>(it.data)[i], i);
}

TEST(AttributeStore, EmptyBlobAndEmptyString) {
    AttributeStore store;
    store.SetBlob(8, nullptr, 0);
    store.SetString(9, u"");
    Item blob = Get(store, 8);
    EXPECT_EQ(blob.result, ZAN_OK);
    EXPECT_EQ(blob.size, 0u);
    // An empty blob is still present: its address is not null, so a caller can tell it from a
    // missing key without looking at the size.
    EXPECT_NE(blob.data, nullptr);
    Item text = Get(store, 9);
    EXPECT_EQ(text.size, 0u);
    // Size 0 still leaves one readable unit, the terminator.
    EXPECT_EQ(*static_cast<char16_t*>(text.data), u'\0');
}

TEST(AttributeStore, AbsentKeyWritesNothing) {
    AttributeStore store;
    store.SetU32(1, 1);
    Item it;
    // Marker values that a failed lookup must leave alone. The item's own address serves as a
    // pointer that is neither null nor one the store could return.
    it.type = 77;
    it.size = 88;
    it.data = &it;
    EXPECT_EQ(store.GetItem(19, &it.type, &it.data, &it.size), ZAN_E_FAIL);
    EXPECT_EQ(it.type, 77u);
    EXPECT_EQ(it.size, 88u);
    EXPECT_EQ(it.data, &it);
}

TEST(AttributeStore, AddressStaysValidUntilReplaced) {
    AttributeStore store;
    store.SetString(101, u"Title");
    const Item before = Get(store, 101);
    // 200 further keys give the container ample reason to grow or rearrange itself, which would
    // move the value if it were stored in a block that gets reallocated.
    for (uint32_t k = 200; k < 400; ++k) store.SetU32(k, k);  // other keys do not move it
    EXPECT_EQ(Get(store, 101).data, before.data);
    EXPECT_EQ(std::u16string(static_cast<const char16_t*>(before.data)), u"Title");
}

struct SetItemCase {
    uint32_t type;
    uint32_t size;       // passed to SetItem
    uint32_t reported;   // size GetItem reports
};

// GoogleTest finds this by argument-dependent lookup, so it has to stay in the namespace of
// SetItemCase. Without it a failure would print the struct's raw bytes.
void PrintTo(const SetItemCase& c, std::ostream* os) { *os << "type " << c.type << " size " << c.size; }

class SetItemTypes : public ::testing::TestWithParam<SetItemCase> {};

TEST_P(SetItemTypes, StoresWhatGetItemGivesBack) {
    const SetItemCase& c = GetParam();
    AttributeStore store;
    // Aligned for the 64-bit and double cases, and 16 bytes long to suit the widest scalar, type
    // 6.
    alignas(8) uint8_t data[16];
    for (int i = 0; i < 16; ++i) data[i] = static_cast<uint8_t>(0x41 + i);
    const char16_t text[] = u"hello";
    // A string is read up to its terminator, which the byte pattern in data does not have, so type
    // 7 needs a source of its own.
    const void* src = c.type == 7 ? static_cast<const void*>(text) : data;
    ASSERT_EQ(store.SetItem(300, c.type, src, c.size), ZAN_OK);
    const Item it = Get(store, 300);
    EXPECT_EQ(it.type, c.type);
    EXPECT_EQ(it.size, c.reported);
    // For "hello" this is (5 + 1) * 2 = 12 bytes, terminator included. For type 1 the comparison
    // also demands that the four bytes come back unchanged, not reduced to 0 or 1.
    const size_t bytes = c.type == 7 ? (c.reported + 1) * 2 : c.reported;
    EXPECT_EQ(0, std::memcmp(it.data, src, bytes));
}

INSTANTIATE_TEST_SUITE_P(AllTypes, SetItemTypes,
                         ::testing::Values(SetItemCase{1, 4, 4}, SetItemCase{2, 2, 2}, SetItemCase{3, 4, 4},
                                           SetItemCase{4, 8, 8}, SetItemCase{5, 8, 8}, SetItemCase{6, 16, 16},
                                           // A string's size argument is ignored.
                                           SetItemCase{7, 999, 5}, SetItemCase{8, 11, 11},
                                           // Scalars read their own width whatever size says.
                                           SetItemCase{3, 0, 4}, SetItemCase{6, 1, 16}));

TEST(AttributeStore, SetItemRefusesUnknownTypes) {
    AttributeStore store;
    // A value stored beforehand shows that a refused call neither removes nor alters it. The types
    // tried are the neighbours of the valid range 1 to 8 and the largest 32-bit number.
    store.SetU32(1, 257);
    const uint32_t v = 9;
    EXPECT_EQ(store.SetItem(1, 9, &v, 4), ZAN_E_FAIL);
    EXPECT_EQ(store.SetItem(1, 0, &v, 4), ZAN_E_FAIL);
    EXPECT_EQ(store.SetItem(1, 0xFFFFFFFFu, &v, 4), ZAN_E_FAIL);
    const Item it = Get(store, 1);
    EXPECT_EQ(it.type, 3u);
    EXPECT_EQ(*static_cast<uint32_t*>(it.data), 257u) << "the earlier value stays";
}

TEST(AttributeStore, NullDataIsRefused) {
    AttributeStore store;
    EXPECT_EQ(store.SetItem(1, 3, nullptr, 4), ZAN_E_FAIL);
    EXPECT_EQ(store.SetItem(1, 7, nullptr, 0), ZAN_E_FAIL);
    // The refused calls must not leave an empty entry behind.
    EXPECT_EQ(Get(store, 1).result, ZAN_E_FAIL);
    EXPECT_EQ(store.SetItem(1, 8, nullptr, 0), ZAN_OK) << "an empty blob needs no bytes";
}

TEST(AttributeStore, KeysInAscendingOrder) {
    AttributeStore store;
    // The keys go in unsorted, so insertion order would fail the comparison.
    for (uint32_t k : {100u, 3u, 218u, 1u, 16u}) store.SetBool(k, 1);
    std::vector<uint32_t> keys;
    store.ForEach([&](uint32_t k, const AttrValue&) { keys.push_back(k); });
    EXPECT_EQ(keys, (std::vector<uint32_t>{1, 3, 16, 100, 218}));
}

TEST(AttributeStore, ScalarSetters) {
    AttributeStore store;
    store.SetDouble(9, 29.97);
    // The value needs 33 bits, so storing it in 32 would lose its top bit.
    store.SetU64(7, 0x123456789ull);
    store.SetGuid(6, ZAN_IID_IMediaInfo);
    Item d = Get(store, 9);
    EXPECT_EQ(d.type, 4u);
    EXPECT_EQ(d.size, 8u);
    EXPECT_DOUBLE_EQ(*static_cast<double*>(d.data), 29.97);
    Item q = Get(store, 7);
    EXPECT_EQ(q.type, 5u);
    EXPECT_EQ(*static_cast<uint64_t*>(q.data), 0x123456789ull);
    Item g = Get(store, 6);
    EXPECT_EQ(g.type, 6u);
    EXPECT_EQ(g.size, 16u);
    EXPECT_EQ(0, std::memcmp(g.data, &ZAN_IID_IMediaInfo, 16));
}

// ---- keys at construction ---------------------------------------------

TEST(InitialKeys, EveryParserStartsWithMediaTypeZero) {
    // The header is a valid WAV file, but Load is never called, so what the checks see comes from
    // the constructors alone.
    MemorySource memory(zantest::WavHeader(100).vec());
    SourceHandle handle(&memory);
    WavParser wav(&handle);
    PictureTagParser picture(&handle);
    struct Expect {
        IInfoAttributes* object;
        uint32_t seekable;
    };
    // The two parsers differ in the seekable flag, so it cannot be one constant shared by every
    // parser.
    for (const Expect& e : {Expect{&wav, 1}, Expect{&picture, 0}}) {
        uint32_t type = 0, size = 0;
        void* data = nullptr;
        ASSERT_EQ(e.object->GetItem(KeyMediaType, &type, &data, &size), ZAN_OK);
        EXPECT_EQ(type, 3u);
        EXPECT_EQ(size, 4u);
        EXPECT_EQ(*static_cast<uint32_t*>(data), 0u);
        ASSERT_EQ(e.object->GetItem(KeySeekable, &type, &data, &size), ZAN_OK);
        EXPECT_EQ(type, 1u);
        EXPECT_EQ(*static_cast<uint32_t*>(data), e.seekable);
        // Before a load the duration is absent, not 0, so callers have to check the result before
        // reading the value.
        EXPECT_EQ(e.object->GetItem(KeyDuration, &type, &data, &size), ZAN_E_FAIL);
    }
}

}  // namespace
}  // namespace zan
