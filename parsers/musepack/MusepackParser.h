// Musepack files, stream versions 7 and 8.
//
// SV7: "MP+", a version byte (7 in the low nibble), a u32 frame count
// (1152 samples a frame), then a u32 whose bits 16-17 index the rate; all
// little-endian, always two channels.
// SV8: "MPCK", then packets of a two-letter key and a size (a variable-
// length number, 7 bits a byte, high bit set on all but the last byte,
// counting the key and itself). The stream header packet "SH" holds a
// CRC, the version (8), the sample count and the leading silence (both
// variable-length), the rate index in the top 3 bits of the next byte and
// the channel count minus 1 in the top 4 bits of the byte after.
// APEv2 and ID3v1 tags follow the stream.
#pragma once

#include <cstdint>
#include <optional>

#include "core/AudioFileParser.h"
#include "io/ByteView.h"

namespace zan {

class MusepackParser final : public AudioFileParser {
public:
    explicit MusepackParser(SourceHandle* source);

    // SV8 packets looked through for the stream header.
    static constexpr uint32_t kMaxPackets = 64;

    struct Stream {
        uint8_t version = 0;  // 7 or 8
        uint32_t sampleRate = 0;
        uint16_t channels = 0;
        uint64_t samples = 0;
    };
    // The stream header of the file whose signature is at the view's position.
    static std::optional<Stream> ReadStream(ByteView file);

protected:
    uint32_t LoadFile() override;
};

// Content detector (MusepackDetector.cpp): MediaMusepack for an SV7 or SV8 stream header.
MediaTypeCode DetectMusepack(SourceHandle& src, const char16_t* path);

}  // namespace zan
