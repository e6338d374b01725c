// Reading typed attributes back from anything with the attribute store's
// GetItem(key, &type, &data, &size): a parser in the unit tests, an
// IMediaInfo or IInfoAttributes in the ABI tests. Each reader gives nothing
// when the key is missing and fails the test when the key holds another
// type.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <optional>
#include <string>
#include <vector>

#include "zanMediaInfo.h"

namespace zantest {

inline constexpr uint32_t kAttrBool = ZAN_ATTR_BOOL;
inline constexpr uint32_t kAttrU16 = ZAN_ATTR_U16;
inline constexpr uint32_t kAttrU32 = ZAN_ATTR_U32;
inline constexpr uint32_t kAttrDouble = ZAN_ATTR_DOUBLE;
inline constexpr uint32_t kAttrString = ZAN_ATTR_STRING;
inline constexpr uint32_t kAttrBlob = ZAN_ATTR_BLOB;

struct RawAttr {
    uint32_t type = 0;
    const void* data = nullptr;
    uint32_t size = 0;
};

template <class Store>
std::optional<RawAttr> FindAttr(Store& store, uint32_t key) {
    uint32_t type = 0, size = 0;
    void* data = nullptr;
    if (store.GetItem(key, &type, &data, &size) != 0) return std::nullopt;
    return RawAttr{type, data, size};
}

template <class Store>
bool HasAttr(Store& store, uint32_t key) {
    return FindAttr(store, key).has_value();
}

template <class T, class Store>
std::optional<T> AttrNumber(Store& store, uint32_t key, uint32_t expectedType) {
    const auto a = FindAttr(store, key);
    if (!a || a->data == nullptr) return std::nullopt;
    EXPECT_EQ(a->type, expectedType) << "key " << key;
    T v{};
    std::memcpy(&v, a->data, sizeof v);
    return v;
}

// A U32 or a Bool key (both hold 32 bits).
template <class Store>
std::optional<uint32_t> AttrU32(Store& s, uint32_t key) {
    const auto a = FindAttr(s, key);
    return AttrNumber<uint32_t>(s, key, a && a->type == kAttrBool ? kAttrBool : kAttrU32);
}
template <class Store>
std::optional<uint16_t> AttrU16(Store& s, uint32_t key) { return AttrNumber<uint16_t>(s, key, kAttrU16); }
template <class Store>
std::optional<double> AttrDouble(Store& s, uint32_t key) { return AttrNumber<double>(s, key, kAttrDouble); }
// Booleans are stored as 32-bit values.
template <class Store>
std::optional<uint32_t> AttrBool(Store& s, uint32_t key) { return AttrNumber<uint32_t>(s, key, kAttrBool); }

// UTF-16 text; the size counts code units.
template <class Store>
std::optional<std::u16string> AttrString(Store& s, uint32_t key) {
    const auto a = FindAttr(s, key);
    if (!a || a->data == nullptr) return std::nullopt;
    EXPECT_EQ(a->type, uint32_t{kAttrString}) << "key " << key;
    return std::u16string(static_cast<const char16_t*>(a->data), a->size);
}

template <class Store>
std::optional<std::vector<uint8_t>> AttrBlob(Store& s, uint32_t key) {
    const auto a = FindAttr(s, key);
    if (!a) return std::nullopt;
    EXPECT_EQ(a->type, uint32_t{kAttrBlob}) << "key " << key;
    const auto* b = static_cast<const uint8_t*>(a->data);
    return b == nullptr ? std::vector<uint8_t>{} : std::vector<uint8_t>(b, b + a->size);
}

}  // namespace zantest
