// The music library's facts of the Windows Media attributes of an ASF
// header: descriptors of the Extended Content Description Object, records
// of the Metadata Object and the Content Description's description (the
// comment). Names as formats/TagFields.h reads them ("WM/TrackNumber",
// "WM/PartOfSet", "WM/AlbumArtist" ...); values are text, or numbers
// (u16, u32, u64, boolean) written out as text. The first value of a field
// wins. The original tag keys are not touched: the parsers set those by
// their own rules.
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

#include "core/AttributeStore.h"
#include "parsers/asf/AsfText.h"
#include "parsers/tags/TagWriter.h"

namespace zan::asf {

class AsfMusicTags {
public:
    explicit AsfMusicTags(AttributeStore& store) : tags_(store, TagWriter::Keys::FactsOnly) {}

    // One descriptor or record; its value view is not moved.
    void Take(const NamedValue& value);
    // The description of the Content Description Object.
    void TakeComment(std::u16string_view description);
    // After the walk: the 0-based "WM/Track" gives the track when no
    // "WM/TrackNumber" did.
    void Finish();

private:
    TagWriter tags_;
    std::optional<uint64_t> zeroBasedTrack_;
};

// The value of a descriptor or record as text: strings as they are,
// numbers in decimal; nullopt for bytes and GUIDs.
std::optional<std::u16string> ValueAsText(const NamedValue& value);

}  // namespace zan::asf
