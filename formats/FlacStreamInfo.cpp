/*
 * Unpacks the stream header with big-endian loads at fixed offsets; no length is passed, so the
 * caller must ensure the bytes are there.
 */
#include "formats/FlacStreamInfo.h"

#include "io/Readers.h"

namespace zan {

std::optional<FlacStreamInfo> ParseFlacStreamInfo(const uint8_t* b) {
    FlacStreamInfo s;
    const uint16_t minBlock = LoadBE16(b);
    s.maxBlockSize = LoadBE16(b + 2);
    // Bytes 10 to 17: rate (20 bits), channels - 1 (3), bits - 1 (5),
    // total samples (36).
    const uint64_t packed = LoadBE64(b + 10);
    s.sampleRate = static_cast<uint32_t>(packed >> 44);
    // Stored as one less than the count: 1 gives 2 channels, 7 gives 8.
    s.channels = static_cast<uint16_t>(((packed >> 41) & 7) + 1);
    s.bitsPerSample = static_cast<uint16_t>(((packed >> 36) & 31) + 1);
    s.totalSamples = packed & ((uint64_t{1} << 36) - 1);
    if (s.sampleRate == 0 || minBlock < 16 || s.maxBlockSize < 16) return std::nullopt;
    return s;
}

}  // namespace zan
