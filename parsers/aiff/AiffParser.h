// AIFF and AIFF-C files: "FORM", a big-endian u32 size, "AIFF" or "AIFC",
// then chunks (identifier, big-endian u32 size, data padded to an even
// length). COMM gives the channels, the sample frame count, the sample
// size and the rate (an 80-bit extended float), and in AIFF-C the
// compression type and its name; SSND holds the sound data. NAME, AUTH,
// "(c) " and ANNO chunks hold text, an "ID3 " chunk an ID3v2 tag.
#pragma once

#include <cstdint>
#include <optional>

#include "core/AudioFileParser.h"
#include "io/ByteView.h"
#include "parsers/tags/TagWriter.h"

namespace zan {

class AiffParser final : public AudioFileParser {
public:
    explicit AiffParser(SourceHandle* source);

    static constexpr uint32_t kMaxChunks = 4096;

    // The integer part of an 80-bit IEEE 754 extended value (sign, 15-bit
    // exponent biased by 16383, 64-bit mantissa with an explicit integer
    // bit), big-endian; 0 for negative, tiny or huge values.
    static uint32_t ExtendedToU32(const uint8_t* b);

protected:
    uint32_t LoadFile() override;

private:
    struct Common {
        uint16_t channels = 0;
        uint32_t frames = 0;
        uint16_t sampleSize = 0;
        uint32_t sampleRate = 0;
        uint32_t compression = 0;  // four-character code; "NONE" in AIFF
        std::string compressionName;
    };

    static std::optional<Common> ReadCommon(ByteView& chunk, bool compressed);
    void ReadTextChunk(uint32_t id, ByteView& chunk, TagWriter& tags);
    void Describe(const Common& common, uint64_t soundBytes);
};

// Content detector (AiffDetector.cpp): MediaAiff for a FORM of type AIFF or AIFC.
MediaTypeCode DetectAiff(SourceHandle& src, const char16_t* path);

}  // namespace zan
