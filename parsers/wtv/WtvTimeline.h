// The stream descriptions at the head of a WTV timeline. The timeline is
// a run of chunks, each padded to a multiple of 8 bytes:
//
//   0   GUID of the chunk type
//   16  u32 length of the chunk, these 32 bytes included
//   20  u32 stream id (low 15 bits; the top bit marks a description)
//   24  u64 serial number
//   32  the body
//
// A stream description's body: 28 bytes, then the media type (major type,
// subtype: two GUIDs), 12 bytes, the format type GUID, the u32 size of the
// format block and the block. A format change repeats the media type of a
// stream already described after 12 bytes instead of 28; a language chunk
// holds three letters of ISO 639-2 after 12 bytes. Data chunks carry the
// samples of one stream. Recordings describe their streams first, so the
// walk ends a little after the first data chunk.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "core/StreamRecords.h"
#include "io/ByteView.h"

namespace zan::wtv {

// A described stream: an audio or video stream with its record, or a
// subtitle stream with its codec.
struct TimelineStream {
    uint32_t id = 0;
    bool subtitle = false;
    StreamRecord record{StreamVideo};
    std::u16string subtitleCodec;
    std::string language;  // three letters, empty when not given
    bool seenData = false;
};

class WtvTimeline {
public:
    // Walks the chunks from the start of the timeline.
    void Read(ByteView& timeline);

    const std::vector<TimelineStream>& Streams() const { return streams_; }

    // Bounds of the walk: chunks visited, and how far past the first data
    // chunk the walk still looks for descriptions.
    static constexpr uint32_t kMaxChunks = 100000;
    static constexpr uint64_t kScanPastData = 64 * 1024;
    static constexpr size_t kMaxStreams = 64;

private:
    TimelineStream* Find(uint32_t id);
    void ReadDescription(uint32_t id, ByteView& body, uint64_t skip, bool isNew);
    void ReadLanguage(uint32_t id, ByteView& body);

    std::vector<TimelineStream> streams_;
};

}  // namespace zan::wtv
