// The simple tags of a Matroska file that apply to the whole file (Tags
// whose Targets name no track, edition, chapter or attachment), and what a
// music library reads from them.
//
// A Tag says at which level it applies (TargetTypeValue, or the TargetType
// name): 30 a track or song, 50 an album, movie or episode (the default
// when the Targets say nothing), 60 a volume or edition, 70 a collection.
// A music file tagged by levels keeps the song's TITLE and ARTIST at 30 and
// the album's at 50; its track number is PART_NUMBER at 30, the number of
// tracks TOTAL_PARTS at 50, the disc number PART_NUMBER at 50 and the
// number of discs TOTAL_PARTS at 60. Writers that give no level put every
// tag into one Tag under names of their own (ffmpeg: ALBUM, ALBUM_ARTIST,
// DISC, DATE, COMPILATION, PART_NUMBER for the track).
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "core/AttributeStore.h"

namespace zan {

class MkvTags {
public:
    // Simple tags kept; the rest of a hostile list is passed over.
    static constexpr size_t kMaxTags = 1024;
    static constexpr uint32_t kTrackLevel = 30;
    static constexpr uint32_t kAlbumLevel = 50;
    static constexpr uint32_t kVolumeLevel = 60;

    // The level of a Tag from its Targets: the TargetTypeValue when given,
    // else the level of a TargetType name, else the default (50, not
    // given).
    struct Level {
        uint32_t value = kAlbumLevel;
        bool given = false;
    };
    static Level LevelOf(uint64_t targetTypeValue, std::string_view targetType);

    // One simple tag of a Tag that applies to the whole file.
    void Add(Level level, std::u16string name, std::u16string text);
    bool Full() const { return tags_.size() >= kMaxTags; }

    // Title 101 (unless haveTitle: Info gave it), artist 102, genre 103 and
    // album 104 from the tags of the lowest level that has them, and the
    // facts of a music library (track and disc numbers and totals, album
    // artist, composer, date, comment, encoder, compilation); the writing
    // application (Info's WritingApp) is the encoder when no ENCODER tag
    // names one.
    void Apply(AttributeStore& store, bool haveTitle, std::u16string_view writingApp) const;

private:
    struct Simple {
        Level level;
        std::u16string name;
        std::u16string text;
    };
    using Wanted = std::function<bool(const Simple&)>;
    // The tag of that name at the lowest level among those that `wanted`
    // accepts, the first of the file at that level; null when none.
    const Simple* Lowest(std::u16string_view name, const Wanted& wanted) const;
    bool AnyBelow(std::u16string_view name, uint32_t level) const;

    std::vector<Simple> tags_;
};

}  // namespace zan
