// The sample table of one audio or video track ("stbl"): the first sample
// description becomes a stream record pair, with codec configuration from
// its child boxes ("esds", "avcC", "dac3" ...), and the decoding-time table ("stts") gives
// a video track's frame rate.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>

#include "parsers/mp4/Mp4Box.h"
#include "parsers/mp4/Mp4Context.h"
#include "parsers/mp4/Mp4EntryBoxes.h"

namespace zan {

class Mp4SampleTable {
public:
    // Bytes of one sample description read into memory at most.
    static constexpr uint32_t kMaxEntryBytes = 1u << 20;
    // Entries of a decoding-time table summed at most.
    static constexpr uint32_t kMaxTimeEntries = 1u << 20;

    explicit Mp4SampleTable(Mp4Context& ctx) : ctx_(ctx) {}

    // Walks a "stbl" payload.
    bool Walk(ByteView body);

private:
    void SampleDescriptions(ByteView& stsd);
    // fixed: the entry's fixed fields (zeros where the file lacks them);
    // entry: a view of the whole entry, for its child boxes.
    void SoundEntry(const uint8_t* fixed, ByteView entry);
    void VisualEntry(const uint8_t* fixed, ByteView entry);
    static uint32_t ApplySoundConfig(const Mp4EntryBoxes& children, uint32_t type, AudioFormat* audio);
    static uint32_t BitRateWithoutConfig(const Mp4EntryBoxes& children, uint32_t type, const AudioFormat& audio);
    void FrameRate(ByteView& stts);
    void FirstChunkOffset(ByteView& box, bool wide);
    void NameMpegAudio();
    static void SetEntryCodec(StreamRecord& record, uint32_t type);

    Mp4Context& ctx_;
    // The stream record of an MPEG audio entry of this table, and the
    // offset of the table's first chunk.
    std::optional<size_t> pendingMpegAudio_;
    std::optional<uint64_t> firstChunk_;
};

}  // namespace zan
