// The FLAC STREAMINFO metadata block (34 bytes, big-endian bit fields),
// the first block of every FLAC stream:
//   u16 min block size, u16 max block size (samples),
//   u24 min frame size, u24 max frame size (bytes, 0 unknown),
//   20 bits sample rate (Hz), 3 bits channels - 1, 5 bits bits per
//   sample - 1, 36 bits total samples per channel (0 unknown),
//   16 bytes MD5 of the decoded audio.
#pragma once

#include <cstdint>
#include <optional>

namespace zan {

struct FlacStreamInfo {
    static constexpr uint32_t kSize = 34;

    uint32_t sampleRate = 0;
    uint16_t channels = 0;
    uint16_t bitsPerSample = 0;
    uint64_t totalSamples = 0;
    uint16_t maxBlockSize = 0;
};

// The 34 bytes at b; nullopt for a sample rate of 0 (invalid in a stream
// header) or block sizes below the 16 samples the format allows.
std::optional<FlacStreamInfo> ParseFlacStreamInfo(const uint8_t* b);

}  // namespace zan
