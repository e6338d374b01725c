/*
 * Builds typed values and keeps them in a map by key. The setters and SetItem make a fresh
 * AttrValue and pass it to PutValue, which destroys whatever the key held before. Scalars sit
 * inside the value's payload array, while text and blobs sit in a separate heap copy, so a reader
 * has to look at the type before it knows where the bytes are.
 */
#include "core/AttributeStore.h"

#include <cstring>

namespace zan {
namespace {

template <class T>
std::unique_ptr<AttrValue> MakeScalar(AttrType type, const T& value) {
    // Stops the build if a type larger than the 16-byte payload is ever stored this way.
    static_assert(sizeof(T) <= sizeof(AttrValue::payload));
    auto v = std::make_unique<AttrValue>();
    v->type = type;
    std::memcpy(v->payload, &value, sizeof(T));
    return v;
}

std::unique_ptr<AttrValue> MakeString(std::u16string_view text) {
    auto v = std::make_unique<AttrValue>();
    v->type = AttrString;
    // The text ends at its first NUL, as a C string would.
    const size_t nul = text.find(u'\0');
    if (nul != std::u16string_view::npos) text = text.substr(0, nul);
    v->length = static_cast<uint32_t>(text.size());
    // make_unique zero-fills the array, so the one extra unit is already the terminator: u"ab" has
    // length 2 and gets 6 bytes, the last two 0.
    v->copy = std::make_unique<uint8_t[]>((text.size() + 1) * sizeof(char16_t));
    if (!text.empty()) std::memcpy(v->copy.get(), text.data(), text.size() * sizeof(char16_t));
    return v;
}

std::unique_ptr<AttrValue> MakeBlob(const void* bytes, uint32_t size) {
    auto v = std::make_unique<AttrValue>();
    v->type = AttrBlob;
    v->length = size;
    // One spare byte so that an empty blob still has an address.
    v->copy = std::make_unique<uint8_t[]>(static_cast<size_t>(size) + 1);
    // With null bytes and a nonzero size, the blob keeps that size and reads as zeros.
    if (size != 0 && bytes != nullptr) std::memcpy(v->copy.get(), bytes, size);
    return v;
}

// Size reported by GetItem for the fixed-size types.
uint32_t ScalarSize(AttrType type) {
    switch (type) {
        case AttrBool: return 4;
        case AttrU16: return 2;
        case AttrU32: return 4;
        case AttrDouble: return 8;
        case AttrU64: return 8;
        case AttrGuid: return 16;
        default: return 0;
    }
}

}  // namespace

void AttributeStore::SetBool(uint32_t key, uint32_t value) { PutValue(key, MakeScalar(AttrBool, value)); }
void AttributeStore::SetU16(uint32_t key, uint16_t value) { PutValue(key, MakeScalar(AttrU16, value)); }
void AttributeStore::SetU32(uint32_t key, uint32_t value) { PutValue(key, MakeScalar(AttrU32, value)); }
void AttributeStore::SetDouble(uint32_t key, double value) { PutValue(key, MakeScalar(AttrDouble, value)); }
void AttributeStore::SetU64(uint32_t key, uint64_t value) { PutValue(key, MakeScalar(AttrU64, value)); }
void AttributeStore::SetGuid(uint32_t key, const ZanGuid& value) { PutValue(key, MakeScalar(AttrGuid, value)); }
void AttributeStore::SetString(uint32_t key, std::u16string_view text) { PutValue(key, MakeString(text)); }
void AttributeStore::SetBlob(uint32_t key, const void* bytes, uint32_t size) {
    PutValue(key, MakeBlob(bytes, size));
}

void AttributeStore::PutValue(uint32_t key, std::unique_ptr<AttrValue> value) { values_[key] = std::move(value); }

const AttrValue* AttributeStore::FindValue(uint32_t key) const {
    const auto it = values_.find(key);
    return it == values_.end() ? nullptr : it->second.get();
}

uint32_t AttributeStore::GetU32(uint32_t key, uint32_t fallback) const {
    const AttrValue* v = FindValue(key);
    // A missing key and a value of another type, such as a string, both give the fallback.
    if (v == nullptr) return fallback;
    switch (v->type) {
        case AttrBool:
        case AttrU32: {
            uint32_t x;
            std::memcpy(&x, v->payload, 4);
            return x;
        }
        case AttrU16: {
            uint16_t x;
            // Only two payload bytes belong to a 16-bit value, so it is read at that width and
            // then widened.
            std::memcpy(&x, v->payload, 2);
            return x;
        }
        default: return fallback;
    }
}

uint32_t AttributeStore::GetItem(uint32_t key, uint32_t* type, void** data, uint32_t* size) {
    const auto it = values_.find(key);
    if (it == values_.end()) return ZAN_E_FAIL;
    AttrValue& v = *it->second;
    // Each output pointer may be null, so a caller can ask for the type or size alone.
    if (type != nullptr) *type = v.type;
    const bool indirect = v.type == AttrString || v.type == AttrBlob;
    if (data != nullptr) *data = indirect ? static_cast<void*>(v.copy.get()) : static_cast<void*>(v.payload);
    // For text this is the count of UTF-16 units without the terminator, not bytes: u"title"
    // reports 5 although its copy takes 12.
    if (size != nullptr) *size = indirect ? v.length : ScalarSize(v.type);
    return ZAN_OK;
}

uint32_t AttributeStore::SetItem(uint32_t key, uint32_t type, const void* data, uint32_t size) {
    if (type < AttrBool || type > AttrBlob) return ZAN_E_FAIL;
    // A null payload cannot be read; refuse it rather than guess a value.
    if (data == nullptr && !(type == AttrBlob && size == 0)) return ZAN_E_FAIL;
    switch (static_cast<AttrType>(type)) {
        case AttrString: {
            const auto* text = static_cast<const char16_t*>(data);
            // The size argument plays no part for text; the view scans for the terminator, so data
            // must end in a NUL.
            PutValue(key, MakeString(std::u16string_view(text)));
            break;
        }
        case AttrBlob: PutValue(key, MakeBlob(data, size)); break;
        default: {
            auto v = std::make_unique<AttrValue>();
            v->type = static_cast<AttrType>(type);
            // The type alone decides how much is read, whatever size says: data must hold 16 bytes
            // for a GUID, 2 for a U16.
            std::memcpy(v->payload, data, ScalarSize(v->type));
            PutValue(key, std::move(v));
            break;
        }
    }
    return ZAN_OK;
}

}  // namespace zan
