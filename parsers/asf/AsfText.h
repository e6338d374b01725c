// The text objects of an ASF header: the Content Description Object (five
// fixed strings), the descriptors of the Extended Content Description
// Object and the records of the Metadata Object (in the Header Extension).
#pragma once

#include <cstdint>
#include <string>

#include "core/AttributeStore.h"
#include "io/ByteView.h"
#include "parsers/asf/AsfObjects.h"

namespace zan::asf {

inline constexpr uint64_t kContentDescriptionSize = 34;
inline constexpr uint64_t kExtendedContentDescriptionSize = 26;
inline constexpr uint64_t kMetadataSize = 26;

// Value data types of descriptors and metadata records.
enum ValueType : uint16_t {
    ValueString = 0,
    ValueBytes = 1,
    ValueBool = 2,
    ValueU32 = 3,
    ValueU64 = 4,
    ValueU16 = 5,
};

// Title, author, copyright, description and rating into attributes 101,
// 102, 106, 107 and 108 (empty strings included).
void ReadContentDescription(ByteView& body, AttributeStore& attributes);

// One descriptor or record: its name (up to its NUL), value type and a view
// of its value, clamped to the object.
struct NamedValue {
    std::u16string name;
    uint16_t type;
    ByteView& value;
    // The stored length; above value.Size() when the object was cut.
    uint64_t length;
};

// Extended Content Description body: a u16 count, then per descriptor:
// name length in bytes (2), name, value type (2), value length (2), value.
template <class Visit>
void ForEachDescriptor(ByteView& body, Visit&& visit);

// Metadata body: a u16 count, then per record: spare u16, stream number
// (2), name length in bytes (2), value type (2), value length (4), name,
// value. A record whose value does not fit ends the object.
template <class Visit>
void ForEachMetadataRecord(ByteView& body, Visit&& visit);

// The value as text, up to its NUL.
std::u16string ValueText(const NamedValue& value);

// ---------------------------------------------------------------------------

template <class Visit>
void ForEachDescriptor(ByteView& body, Visit&& visit) {
    const uint16_t count = body.LE16();
    constexpr uint64_t kMinDescriptor = 6;
    for (uint32_t i = 0; i < count && body.Has(kMinDescriptor); ++i) {
        const uint16_t nameLength = body.LE16();
        std::u16string name = ReadUtf16(body, nameLength);
        const uint16_t type = body.LE16();
        const uint16_t length = body.LE16();
        if (body.RanOut()) return;
        ByteView value = body.Take(length);
        visit(NamedValue{std::move(name), type, value, length});
        if (body.RanOut()) return;
    }
}

template <class Visit>
void ForEachMetadataRecord(ByteView& body, Visit&& visit) {
    const uint16_t count = body.LE16();
    constexpr uint64_t kMinRecord = 12;
    for (uint32_t i = 0; i < count && body.Has(kMinRecord); ++i) {
        body.Skip(2 + 2);
        const uint16_t nameLength = body.LE16();
        const uint16_t type = body.LE16();
        const uint32_t length = body.LE32();
        std::u16string name = ReadUtf16(body, nameLength);
        if (body.RanOut() || !body.Has(length)) return;
        ByteView value = body.Take(length);
        visit(NamedValue{std::move(name), type, value, length});
    }
}

}  // namespace zan::asf
