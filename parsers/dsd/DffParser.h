// DSDIFF files (DFF): "FRM8", a big-endian u64 size, the form type "DSD ",
// then chunks of a four-character id and a big-endian u64 size, padded to
// an even length. "PROP" (type "SND ") holds sub-chunks: "FS  " the
// sampling frequency, "CHNL" the channel count and ids, "CMPR" the
// compression type ("DSD " uncompressed, "DST " Direct Stream Transfer).
// "DSD " holds the interleaved sound (one bit per sample and channel),
// "DST " the compressed frames with a "FRTE" frame count and rate. "DIIN"
// holds the artist ("DIAR") and title ("DITI") as u32 length and text;
// some writers add an "ID3 " chunk.
#pragma once

#include <cstdint>

#include "core/AudioFileParser.h"
#include "io/ByteView.h"
#include "parsers/tags/TagWriter.h"

namespace zan {

class DffParser final : public AudioFileParser {
public:
    explicit DffParser(SourceHandle* source);

    static constexpr uint32_t kMaxChunks = 1024;

protected:
    uint32_t LoadFile() override;

private:
    struct Sound {
        uint32_t sampleRate = 0;
        uint16_t channels = 0;
        uint32_t compression = 0;
        uint64_t dsdBytes = 0;
        uint32_t dstFrames = 0;
        uint16_t dstFrameRate = 0;
    };

    static void ReadProperties(ByteView prop, Sound& sound);
    static void ReadDstFrames(ByteView dst, Sound& sound);
    static void ReadEditedMasterInfo(ByteView diin, TagWriter& tags);
};

// Content detector (DsdDetectors.cpp): MediaDsdiff for a FRM8 form of type DSD.
MediaTypeCode DetectDsdiff(SourceHandle& src, const char16_t* path);

}  // namespace zan
