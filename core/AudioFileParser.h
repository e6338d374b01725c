// Common base of the parsers of single-stream audio files (FLAC, AIFF,
// CAF, WavPack, Monkey's Audio, Musepack, TrueAudio, DSD and the raw AC-3
// and DTS streams): the initial attributes, one audio record pair and the
// keys every such family sets, and the conversions of sample counts and
// byte counts to durations and bit rates.
#pragma once

#include <cstdint>
#include <string_view>

#include "core/MediaParser.h"

namespace zan {

// What one audio stream of a file is, as its headers tell it.
struct AudioSummary {
    std::u16string_view codecName;
    uint32_t codecId = 0;
    uint16_t channels = 0;
    uint32_t sampleRate = 0;
    uint16_t bitsPerSample = 0;
    uint32_t bitRate = 0;  // bit/s
    // Bytes per block of all channels for sample formats (PCM), 0 else.
    uint16_t blockAlign = 0;
    uint32_t durationMs = 0;
};

class AudioFileParser : public MediaParser {
public:
    // Milliseconds of count units at perSecond units a second, truncated;
    // 0 when perSecond is 0, UINT32_MAX past the 32-bit range.
    static uint32_t DurationMs(uint64_t count, uint64_t perSecond);
    // Bits a second of bytes that last count units at perSecond units a
    // second; 0 when there is no duration.
    static uint32_t BitRate(uint64_t bytes, uint64_t count, uint64_t perSecond);

protected:
    // Keys 1 = 0, 11 = 0 and 16 = 1 at construction.
    explicit AudioFileParser(SourceHandle* source);

    // One audio record pair from the summary (the bit rate in StreamFormat
    // only), and keys 1 = code, 11, 13, 18 and 100.
    void Report(MediaTypeCode code, const AudioSummary& audio);
};

}  // namespace zan
