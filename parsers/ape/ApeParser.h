// Monkey's Audio files: "MAC ", a u16 file version, then (version 3.98 and
// later) a descriptor that gives the size of itself and of the header that
// follows it, or (earlier versions) the header right away. All little-
// endian. The header gives the compression level, format flags, blocks
// (samples per channel) per frame, the blocks of the last frame, the frame
// count, the sample size, the channels and the rate. APEv2 and ID3v1 tags
// follow the audio; an ID3v2 tag may come first.
#pragma once

#include <cstdint>
#include <optional>

#include "core/AudioFileParser.h"
#include "io/ByteView.h"

namespace zan {

class ApeParser final : public AudioFileParser {
public:
    explicit ApeParser(SourceHandle* source);

    // File versions read (3.80 to 4.10).
    static constexpr uint16_t kMinVersion = 3800;
    static constexpr uint16_t kMaxVersion = 4100;
    // Descriptor versions start here.
    static constexpr uint16_t kDescriptorVersion = 3980;

    struct Header {
        uint16_t version = 0;
        uint16_t channels = 0;
        uint16_t bitsPerSample = 0;
        uint32_t sampleRate = 0;
        uint64_t totalBlocks = 0;
    };
    // The header of the file whose "MAC " is at the view's position.
    static std::optional<Header> ReadHeader(ByteView file);

protected:
    uint32_t LoadFile() override;
};

// Content detector (ApeDetector.cpp): MediaMonkeysAudio for a header the parser reads.
MediaTypeCode DetectMonkeysAudio(SourceHandle& src, const char16_t* path);

}  // namespace zan
