#include "parsers/wtv/WtvMetadata.h"

#include <algorithm>

#include "parsers/wtv/WtvGuids.h"
#include "platform/Text.h"

namespace zan::wtv {
namespace {

enum ValueType : uint32_t { TypeU32 = 0, TypeText = 1, TypeBytes = 2, TypeBool = 3, TypeU64 = 4 };

// UTF-16 units up to a NUL or the limit; false when the view ends first
// or no NUL comes within the limit.
bool ReadName(ByteView& view, std::u16string& out) {
    for (uint32_t i = 0; i <= kMaxNameUnits && view.Has(2); ++i) {
        const char16_t c = view.LE16();
        if (c == 0) return true;
        out.push_back(c);
    }
    return false;
}

std::u16string ReadText(ByteView& value) {
    std::u16string text;
    while (value.Has(2) && text.size() < kMaxTextUnits) {
        const char16_t c = value.LE16();
        if (c == 0) break;
        text.push_back(c);
    }
    return text;
}

}  // namespace

const std::u16string* Metadata::Text(std::u16string_view name) const {
    for (const MetadataText& t : texts) {
        if (EqualsNoCase(t.name, name)) return &t.value;
    }
    return nullptr;
}

Metadata ReadMetadata(ByteView& view) {
    Metadata out;
    for (uint32_t n = 0; n < kMaxMetadataEntries && view.Has(24); ++n) {
        if (view.GuidLE() != kMetadataEntry) break;
        const uint32_t type = view.LE32();
        const uint32_t length = view.LE32();
        std::u16string name;
        if (length == 0 || !ReadName(view, name)) break;
        ByteView value = view.Take(length);
        if (type == TypeText) {
            std::u16string text = ReadText(value);
            if (!text.empty()) out.texts.push_back({std::move(name), std::move(text)});
        } else if (type == TypeU64 && length == 8 && EqualsNoCase(name, u"Duration")) {
            out.duration = value.LE64();
        }
        if (view.RanOut()) break;
    }
    return out;
}

}  // namespace zan::wtv
