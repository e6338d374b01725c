// The video format blocks of DirectShow media types, all little-endian, as
// recordings (WTV, DVR-MS) and capture files store them:
//
//   VIDEOINFOHEADER   source and target rectangles (16 bytes each), bit
//                     rate, bit error rate (u32 each), average time per
//                     frame (u64, 100-ns units), then a BITMAPINFOHEADER
//   VIDEOINFOHEADER2  the same first 48 bytes, then interlace flags, copy
//                     protection flags, picture aspect ratio X and Y,
//                     control flags and a reserved u32, then the
//                     BITMAPINFOHEADER (at 72)
//   MPEG1VIDEOINFO    a VIDEOINFOHEADER, the start time code, the size of
//                     the sequence header that follows
//   MPEG2VIDEOINFO    a VIDEOINFOHEADER2, the start time code, the size of
//                     the sequence header, profile, level and flags, then
//                     the sequence header (MPEG-2), or the parameter sets of
//                     H.264 each after a big-endian u16 length
//
// BITMAPINFOHEADER (40 bytes): its own size, width, height (signed; a
// negative height means a top-down picture), planes, bit count (u16 each),
// compression four-character code, image size, pixels per metre X and Y,
// colours used and colours important.
#pragma once

#include <cstdint>
#include <optional>
#include <vector>

#include "io/ByteView.h"

namespace zan {

enum class VideoInfoLayout { VideoInfo, VideoInfo2, Mpeg1Video, Mpeg2Video };

struct VideoInfoHeader {
    uint32_t width = 0;
    uint32_t height = 0;  // the magnitude of the stored height
    uint32_t bitRate = 0;
    uint64_t timePerFrame = 0;  // 100-ns units, 0 when not given
    uint32_t aspectX = 0;       // picture aspect ratio (VIDEOINFOHEADER2 and MPEG2VIDEOINFO), else 0
    uint32_t aspectY = 0;
    uint32_t compression = 0;  // FourCC as read little-endian: its first byte is the first character
    uint16_t bitCount = 0;
    uint32_t profile = 0;  // MPEG2VIDEOINFO only
    uint32_t level = 0;
    // The sequence header or parameter sets that follow an MPEG video info
    // block (at most kMaxSequenceHeader bytes kept).
    std::vector<uint8_t> sequenceHeader;

    // Frames per second from the time per frame; 0 when that is 0. A time
    // that is 1001/24000, 1001/30000 ... s in whole 100 ns (rounded or cut)
    // gives the exact rate of those television systems.
    double FrameRate() const;
};

inline constexpr uint32_t kBitmapInfoHeaderSize = 40;
// Real sequence headers and parameter sets are a few hundred bytes.
inline constexpr uint32_t kMaxSequenceHeader = 64 * 1024;

// The block of the given layout at the view's position; empty when the view
// does not hold its fixed fields and the bitmap header.
std::optional<VideoInfoHeader> ReadVideoInfoHeader(ByteView& block, VideoInfoLayout layout);

}  // namespace zan
