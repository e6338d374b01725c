// TrueAudio files: "TTA1", then (little-endian) the audio format (1 PCM, 2
// encrypted, 3 floating point), channels, bits per sample, rate and the
// sample count per channel, and a CRC of the header. An ID3v2 tag may
// come first; APEv2 and ID3v1 tags follow the audio.
#pragma once

#include <cstdint>
#include <optional>

#include "core/AudioFileParser.h"
#include "io/ByteView.h"

namespace zan {

class TtaParser final : public AudioFileParser {
public:
    explicit TtaParser(SourceHandle* source);

    struct Header {
        uint16_t format = 0;
        uint16_t channels = 0;
        uint16_t bitsPerSample = 0;
        uint32_t sampleRate = 0;
        uint32_t samples = 0;
    };
    // The header at the view's position.
    static std::optional<Header> ReadHeader(ByteView file);

protected:
    uint32_t LoadFile() override;
};

// Content detector (TtaDetector.cpp): MediaTrueAudio for a TTA1 header.
MediaTypeCode DetectTrueAudio(SourceHandle& src, const char16_t* path);

}  // namespace zan
