// The start of a VP9 frame's uncompressed header (VP9 Bitstream &
// Decoding Process, section 6.2): frame marker (2 bits, 2), profile (low bit,
// high bit, and a reserved zero for profile 3), show_existing_frame,
// frame_type (0 a key frame), show_frame, error_resilient_mode; a key frame
// then has the sync code 49 83 42 and its color_config(): for profiles 2
// and 3 a bit for 12 rather than 10 bits, color_space (3 bits; 7 is RGB),
// then for other spaces color_range and, in profiles 1 and 3, the two
// subsampling bits.
#pragma once

#include <cstdint>
#include <optional>
#include <span>

namespace zan {

struct Vp9KeyFrame {
    uint32_t profile = 0;
    uint32_t bitDepth = 8;
    uint32_t colorSpace = 0;  // 0 unknown, 1 BT.601, 2 BT.709, 3 SMPTE 170, 4 SMPTE 240, 5 BT.2020, 7 sRGB
    bool fullRange = false;
    uint32_t subsamplingX = 1;
    uint32_t subsamplingY = 1;
    uint32_t width = 0;
    uint32_t height = 0;
};

// The header of a key frame; empty for any other frame or bytes that are
// no VP9 frame.
std::optional<Vp9KeyFrame> ReadVp9KeyFrame(std::span<const uint8_t> frame);

}  // namespace zan
