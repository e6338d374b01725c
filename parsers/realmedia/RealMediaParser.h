// RealMedia (".RMF" chunk files: RM, RMVB, code 516) and stand-alone
// RealAudio files (".ra", code 5). A RealMedia file is a sequence of
// big-endian chunks, each with a 10-byte header: id (4 characters), size
// (u32, the whole chunk with its header) and object version (u16):
//
//   .RMF  file header        PROP  file properties (the duration)
//   MDPR  one per stream: bit rate, name, MIME type, type-specific data
//   CONT  title, author, copyright, comment (u16-counted strings)
//   DATA  the packets (never read), INDX  seek indexes
//
// The stream records come from the MDPR chunks of RealAudio and RealVideo
// streams; packets are never read.
#pragma once

#include <cstdint>
#include <span>

#include "core/MediaParser.h"
#include "io/ByteView.h"

namespace zan {

class RealMediaParser final : public MediaParser {
public:
    explicit RealMediaParser(SourceHandle* source);

    // Most top-level chunks walked; real files have fewer than twenty.
    static constexpr uint32_t kMaxChunks = 4096;
    // Type-specific data larger than this is not read (real blocks are a
    // few dozen bytes; multi-rate blocks a few KiB).
    static constexpr uint32_t kMaxTypeSpecific = 1 << 20;

protected:
    uint32_t LoadFile() override;

private:
    uint32_t WalkChunks(ByteView& file);
    uint32_t ReadMediaProperties(ByteView& chunk);
    uint32_t ReadContentDescription(ByteView& chunk);
    void ReadRealVideo(std::span<const uint8_t> data);
    bool ReadRealAudioStream(std::span<const uint8_t> data);
    uint32_t ReadRealAudioFile(ByteView& file);
    void ReadVersion3File(ByteView& file);
    uint32_t Finish();

    uint32_t videoFound = 0;
    uint32_t audioFound = 0;
    uint32_t multirateVideo = 0;
    uint32_t multirateAudio = 0;
    uint32_t avgBitRate = 0;
};

// Content detector (RealMediaDetector.cpp): 5 or 516 by the signature.
MediaTypeCode DetectRealMedia(SourceHandle& src, const char16_t* path);

}  // namespace zan
