// IVF files: a 32-byte little-endian header, then per frame a 12-byte
// header (u32 size of the frame, u64 time stamp) and the frame.
//
//   0   "DKIF"          4   u16 version (0)    6  u16 header size (32)
//   8   codec FourCC ("VP80", "VP90", "AV01" ...)
//   12  u16 width       14  u16 height
//   16  u32 time base denominator (the rate)   20  u32 numerator (the scale)
//   24  u32 frame count 28  unused
#pragma once

#include <cstdint>
#include <optional>
#include <span>

namespace zan::elementary {

inline constexpr uint32_t kIvfHeaderSize = 32;
inline constexpr uint32_t kIvfFrameHeaderSize = 12;

struct IvfHeader {
    uint32_t fourcc = 0;  // as read little-endian: the first byte is the first character
    uint32_t width = 0;
    uint32_t height = 0;
    uint32_t rate = 0;
    uint32_t scale = 0;
    uint32_t frameCount = 0;
    uint32_t headerSize = kIvfHeaderSize;

    // Frames per second, a frame per tick of the time base; 0 without one.
    double FrameRate() const { return rate != 0 && scale != 0 ? static_cast<double>(rate) / scale : 0.0; }
};

bool IsIvf(std::span<const uint8_t> head);
// The header in the first bytes; empty when they are no IVF header.
std::optional<IvfHeader> ReadIvfHeader(std::span<const uint8_t> head);

}  // namespace zan::elementary
