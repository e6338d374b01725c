// Where the top-level elements of a Matroska Segment are.
//
//   EBML header             doc type "matroska" or "webm"
//   Segment
//     SeekHead              offsets of the other top-level elements
//     Void                  padding (muxers reserve room to rewrite)
//     Info                  timestamp scale, duration, title
//     Tracks                one TrackEntry per track
//     Chapters              editions of chapter atoms
//     Tags                  (ffmpeg: here; mkvmerge: at the end)
//     Cluster ...           the media data, never read
//     Cues                  index
//
// The SeekHead is looked for just after the Segment head; Info, Tracks and
// Tags are then reached at the offsets it gives. Without one (or when an
// offset does not lead to the element it names) the Segment's children are
// walked from its start, stepping over each by its size, until Info and
// Tracks are found and the media data begins.
#pragma once

#include <optional>

#include "io/ByteView.h"

namespace zan {

struct MkvLayout {
    std::optional<ByteView> info;
    std::optional<ByteView> tracks;
    std::optional<ByteView> tags;
    std::optional<ByteView> chapters;
    // Where the SeekHead puts Tags (usually at the end of the file) and
    // Chapters, looked at only after Info and Tracks are read, so that the
    // reads run in file order; ~0 for none.
    uint64_t tagsOffset = ~uint64_t{0};
    uint64_t chaptersOffset = ~uint64_t{0};
};

class MkvSegment {
public:
    // The EBML header and the SeekHead are looked for only this far (bytes
    // of elements stepped over before them).
    static constexpr uint64_t kHeadSearch = 400;
    // Seek entries read from one SeekHead.
    static constexpr uint32_t kMaxSeekEntries = 1024;
    // Clusters the walk of a Segment without a usable SeekHead steps over
    // while it still looks for Info and Tracks.
    static constexpr uint32_t kMaxClustersStepped = 16;

    // The data of the Segment that follows the EBML header; file is the
    // whole source.
    static std::optional<ByteView> Find(ByteView file);
    // The data of Info and Tracks inside the Segment's data, and that of
    // Tags or the offset the SeekHead gives for them.
    static MkvLayout Locate(ByteView segment);
    // The data of the element at `offset` from the start of the Segment's
    // data, when the element there has the identifier `id`.
    static std::optional<ByteView> ElementAt(ByteView segment, uint64_t offset, uint32_t id);
};

}  // namespace zan
