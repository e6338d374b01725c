#include "parsers/asf/AsfMusicTags.h"

#include <string>

#include "formats/TagFields.h"
#include "platform/Text.h"

namespace zan::asf {
namespace {

// Numbers of the value types that hold one; bytes and text give none.
std::optional<uint64_t> ValueNumber(const NamedValue& value) {
    ByteView view = value.value;
    uint64_t number = 0;
    switch (value.type) {
        case ValueU16: number = view.LE16(); break;
        case ValueU32: number = view.LE32(); break;
        case ValueU64: number = view.LE64(); break;
        // A boolean is 4 bytes in descriptors and 2 in metadata records.
        case ValueBool: number = value.length == 2 ? view.LE16() : view.LE32(); break;
        default: return std::nullopt;
    }
    if (view.RanOut()) return std::nullopt;
    return number;
}

std::u16string Decimal(uint64_t number) {
    const std::string digits = std::to_string(number);
    return std::u16string(digits.begin(), digits.end());
}

}  // namespace

std::optional<std::u16string> ValueAsText(const NamedValue& value) {
    if (value.type == ValueString) {
        ByteView view = value.value;
        return ReadUtf16(view, view.Left());
    }
    if (const auto number = ValueNumber(value)) return Decimal(*number);
    return std::nullopt;
}

void AsfMusicTags::Take(const NamedValue& value) {
    if (EqualsNoCase(value.name, kWindowsMediaTrack)) {
        if (!zeroBasedTrack_) zeroBasedTrack_ = ValueNumber(value);
        return;
    }
    const TagField field = WindowsMediaTagField(value.name);
    if (field == TagField::None) return;
    if (const auto text = ValueAsText(value)) tags_.Set(field, *text);
}

void AsfMusicTags::TakeComment(std::u16string_view description) { tags_.Set(TagField::Comment, description); }

void AsfMusicTags::Finish() {
    // A track number of 0 would be none; the 0-based count starts at 0.
    if (zeroBasedTrack_ && *zeroBasedTrack_ < 0xFFFFFFFFu) tags_.Set(TagField::TrackNumber, Decimal(*zeroBasedTrack_ + 1));
}

}  // namespace zan::asf
