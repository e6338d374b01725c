#include "parsers/mkv/MkvSegment.h"

#include "parsers/mkv/Ebml.h"
#include "parsers/mkv/MkvIds.h"

namespace zan {
namespace {

constexpr uint64_t kNoOffset = ~uint64_t{0};

// Offsets from the start of the Segment's data, as the SeekHead gives them.
struct SeekTargets {
    uint64_t info = kNoOffset;
    uint64_t tracks = kNoOffset;
    uint64_t tags = kNoOffset;
    uint64_t chapters = kNoOffset;
    uint64_t seekHead = kNoOffset;  // a further SeekHead (mkvmerge puts one at the end)
};

void Remember(uint64_t* slot, uint64_t offset) {
    if (*slot == kNoOffset) *slot = offset;
}

// Each Seek holds a SeekID (the target's identifier, as an integer) and a
// SeekPosition, in either order.
void ReadSeekHead(ByteView seekHead, SeekTargets* targets) {
    EbmlWalk entries(seekHead, MkvSegment::kMaxSeekEntries);
    EbmlHeader entry;
    ByteView entryData = seekHead;
    while (entries.Next(&entry, &entryData)) {
        if (entry.id != mkv::kSeek) continue;
        std::optional<uint64_t> id;
        std::optional<uint64_t> position;
        EbmlWalk fields(entryData);
        EbmlHeader field;
        ByteView value = entryData;
        while (fields.Next(&field, &value)) {
            if (field.id == mkv::kSeekId && !id) id = ReadEbmlUInt(value);
            if (field.id == mkv::kSeekPosition && !position) position = ReadEbmlUInt(value);
        }
        if (!id || !position) continue;
        switch (*id) {
            case mkv::kInfo: Remember(&targets->info, *position); break;
            case mkv::kTracks: Remember(&targets->tracks, *position); break;
            case mkv::kTags: Remember(&targets->tags, *position); break;
            case mkv::kChapters: Remember(&targets->chapters, *position); break;
            case mkv::kSeekHead: Remember(&targets->seekHead, *position); break;
            default: break;
        }
    }
}

void Take(std::optional<ByteView>* slot, const ByteView& data) {
    if (!slot->has_value()) *slot = data;
}

// The children of the Segment from its start, until Info and Tracks are
// known and the media data begins (Tags written before the first Cluster
// are picked up on the way). Each Cluster stepped over costs a read far
// into the file, so only the first few are stepped over.
void WalkSegment(ByteView segment, MkvLayout* layout) {
    EbmlWalk walk(segment);
    EbmlHeader child;
    ByteView data = segment;
    uint32_t clusters = 0;
    while (walk.Next(&child, &data)) {
        switch (child.id) {
            case mkv::kInfo: Take(&layout->info, data); break;
            case mkv::kTracks: Take(&layout->tracks, data); break;
            case mkv::kTags: Take(&layout->tags, data); break;
            case mkv::kChapters: Take(&layout->chapters, data); break;
            case mkv::kCluster:
                if ((layout->info && layout->tracks) || ++clusters > MkvSegment::kMaxClustersStepped) return;
                break;
            default: break;
        }
        if (layout->info && layout->tracks && layout->tags && layout->chapters) return;
    }
}

}  // namespace

std::optional<ByteView> MkvSegment::ElementAt(ByteView segment, uint64_t offset, uint32_t id) {
    if (offset >= segment.Size()) return std::nullopt;
    segment.Seek(segment.Begin() + offset);
    EbmlHeader header;
    if (!ReadEbmlHeader(segment, &header) || header.id != id) return std::nullopt;
    return segment.Child(header.size);
}

std::optional<ByteView> MkvSegment::Find(ByteView file) {
    EbmlHeader header;
    ByteView data = file;
    if (!FindEbmlElement(file, mkv::kSegment, kHeadSearch, &header, &data)) return std::nullopt;
    return data;
}

MkvLayout MkvSegment::Locate(ByteView segment) {
    MkvLayout layout;
    EbmlHeader header;
    ByteView seekHead = segment;
    const bool haveSeekHead = FindEbmlElement(segment, mkv::kSeekHead, kHeadSearch, &header, &seekHead);
    if (haveSeekHead) {
        SeekTargets targets;
        ReadSeekHead(seekHead, &targets);
        if (auto more = ElementAt(segment, targets.seekHead, mkv::kSeekHead)) {
            // Entries of the first SeekHead win.
            SeekTargets further;
            ReadSeekHead(*more, &further);
            Remember(&targets.info, further.info);
            Remember(&targets.tracks, further.tracks);
            Remember(&targets.tags, further.tags);
            Remember(&targets.chapters, further.chapters);
        }
        layout.info = ElementAt(segment, targets.info, mkv::kInfo);
        layout.tracks = ElementAt(segment, targets.tracks, mkv::kTracks);
        layout.tagsOffset = targets.tags;
        layout.chaptersOffset = targets.chapters;
    }
    if (!layout.info || !layout.tracks) WalkSegment(segment, &layout);
    return layout;
}

}  // namespace zan
