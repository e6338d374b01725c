// ADTS frame header (ISO/IEC 13818-7 and 14496-3), the first 7 bytes of
// every frame; bit 0 is the most significant bit of byte 0:
//   0-11 sync 0xFFF   12 ID   13-14 layer   15 protection absent
//   16-17 profile   18-21 sampling frequency index   22 private
//   23-25 channel configuration   26-29 four flag bits
//   30-42 frame length (header included)   43-53 buffer fullness
//   54-55 raw data blocks in the frame minus one
#pragma once

#include <cstdint>

namespace zan {

struct AdtsHeader {
    static constexpr uint32_t kSize = 7;

    bool sync = false;
    uint32_t layer = 0;
    uint32_t profile = 0;
    uint32_t sampleRateIndex = 0;
    uint32_t channelConfig = 0;
    uint32_t frameLength = 0;
    uint32_t rawBlocks = 0;  // raw data blocks in the frame (field + 1)

    static AdtsHeader Parse(const uint8_t* b);

    // Samples per second of the sampling frequency index; 0 for 12 to 15.
    uint32_t SampleRate() const;
};

// Frame length field of the 7 header bytes.
inline uint32_t AdtsFrameLength(const uint8_t* b) {
    return ((b[3] & 3u) << 11) | (static_cast<uint32_t>(b[4]) << 3) | (b[5] >> 5);
}

}  // namespace zan
