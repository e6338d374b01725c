// Typed attribute values addressed by integer key. The store owns every
// value; GetItem hands out addresses into it that stay valid until the key
// is replaced or the store is destroyed.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <string_view>

#include "zanMediaInfo.h"

namespace zan {

enum AttrType : uint32_t {
    AttrBool = ZAN_ATTR_BOOL,
    AttrU16 = ZAN_ATTR_U16,
    AttrU32 = ZAN_ATTR_U32,
    AttrDouble = ZAN_ATTR_DOUBLE,
    AttrU64 = ZAN_ATTR_U64,
    AttrGuid = ZAN_ATTR_GUID,
    AttrString = ZAN_ATTR_STRING,
    AttrBlob = ZAN_ATTR_BLOB,
};

struct AttrValue {
    AttrType type = AttrU32;
    uint32_t length = 0;  // characters for AttrString, bytes for AttrBlob
    alignas(8) uint8_t payload[16] = {};  // the value itself for types 1 to 6
    std::unique_ptr<uint8_t[]> copy;      // text (with terminator) or bytes for 7 and 8
};

class AttributeStore {
public:
    void SetBool(uint32_t key, uint32_t value);
    void SetU16(uint32_t key, uint16_t value);
    void SetU32(uint32_t key, uint32_t value);
    void SetDouble(uint32_t key, double value);
    void SetU64(uint32_t key, uint64_t value);
    void SetGuid(uint32_t key, const ZanGuid& value);
    void SetString(uint32_t key, std::u16string_view text);
    void SetBlob(uint32_t key, const void* bytes, uint32_t size);

    // Replaces any value under key.
    void PutValue(uint32_t key, std::unique_ptr<AttrValue> value);
    // The value under key, or null.
    const AttrValue* FindValue(uint32_t key) const;

    // IInfoAttributes semantics (result codes of the interface).
    uint32_t GetItem(uint32_t key, uint32_t* type, void** data, uint32_t* size);
    uint32_t SetItem(uint32_t key, uint32_t type, const void* data, uint32_t size);

    // Keys in ascending order, for callers that enumerate.
    template <class F>
    void ForEach(F&& f) const {
        for (const auto& [key, value] : values_) f(key, *value);
    }

    // Convenience reads for parsers and detectors that read their own keys back.
    uint32_t GetU32(uint32_t key, uint32_t fallback = 0) const;

private:
    std::map<uint32_t, std::unique_ptr<AttrValue>> values_;
};

}  // namespace zan
