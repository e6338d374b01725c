// H.264 and HEVC elementary streams in their byte stream form (annex B of
// both standards): NAL units, each after a start code 00 00 01 (or
// 00 00 00 01). An H.264 NAL unit starts with one header byte (forbidden
// bit, two bits nal_ref_idc, five bits of type: 7 a sequence parameter set,
// 1 and 5 slices), an HEVC one with two (forbidden bit, six bits of type:
// 33 a sequence parameter set, 0 to 31 slice segments; six bits of layer
// and three of temporal id plus 1). Such a stream has no container: what
// it is comes from its first sequence parameter set (formats/H264Sps.h,
// formats/HevcSps.h), and its pictures can be counted only by walking it.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "formats/H264Sps.h"
#include "formats/HevcSps.h"

namespace zan::elementary {

enum class AnnexBCodec { H264, Hevc };

struct AnnexBInfo {
    AnnexBCodec codec = AnnexBCodec::H264;
    H264Sps h264;
    HevcSps hevc;
    std::vector<uint8_t> sps;  // the raw set, header included (at most kMaxSetBytes)

    uint32_t Width() const { return codec == AnnexBCodec::H264 ? h264.width : hevc.width; }
    uint32_t Height() const { return codec == AnnexBCodec::H264 ? h264.height : hevc.height; }
    uint32_t BitDepth() const { return codec == AnnexBCodec::H264 ? h264.bitDepthLuma : hevc.bitDepthLuma; }
    // Frames per second from the VUI's clock; 0 when it has none. An H.264
    // clock ticks twice per frame.
    double FrameRate() const;
    // "H.264 High@L3.0", "HEVC Main 10@L4.1".
    std::u16string ProfileName() const;
};

inline constexpr size_t kMaxSetBytes = 4096;

// Whether the bytes start, after at most a few zero bytes, with a start
// code and a NAL unit header that H.264 or HEVC could have.
bool StartsLikeAnnexB(std::span<const uint8_t> head);

// The first sequence parameter set of the bytes that reads as one; HEVC
// sets are tried first when preferHevc is set (the file's name says HEVC).
std::optional<AnnexBInfo> ReadAnnexB(std::span<const uint8_t> head, bool preferHevc);

// The pictures of a whole stream: slices that start a picture (H.264
// first_mb_in_slice 0, HEVC first_slice_segment_in_pic_flag).
uint64_t CountPictures(std::span<const uint8_t> stream, AnnexBCodec codec);

}  // namespace zan::elementary
