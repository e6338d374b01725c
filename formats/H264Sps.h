// The H.264 sequence parameter set (ITU-T H.264 clause 7.3.2.1.1) as far as
// the picture size, and its VUI (annex E.1.1) as far as the timing
// information: what the containers that carry H.264 (MP4 "avcC", FLV
// sequence headers) and the transport stream engine report from it.
#pragma once

#include <cstdint>
#include <span>

namespace zan {

inline constexpr uint8_t kH264NalSps = 7;
inline constexpr uint8_t kH264NalPps = 8;

struct H264Sps {
    // The three bytes after the NAL header: profile_idc, the constraint
    // flags with the reserved bits, level_idc.
    uint8_t profile = 0;
    uint8_t constraints = 0;
    uint8_t level = 0;
    uint8_t headerBytes = 0;  // how many of those three the unit holds
    uint32_t chromaFormat = 1;  // chroma_format_idc: 0 monochrome, 1 4:2:0, 2 4:2:2, 3 4:4:4
    uint32_t bitDepthLuma = 8;  // given by the high profiles' sets, else 8
    uint32_t bitDepthChroma = 8;
    bool frameMbsOnly = true;   // false: the stream may code fields
    // The displayed picture: the coded macroblocks less the frame cropping.
    uint32_t width = 0;
    uint32_t height = 0;
    // From the VUI (vui_parameters_present_flag), read as far as the
    // timing information; cutShort when the set ends before that, and then
    // none of the values below is filled.
    bool vuiPresent = false;
    bool vuiCutShort = false;
    // The sample aspect ratio: aspectRatioIdc as coded (table E-1; 255 when
    // sarX:sarY are given explicitly), sarX:sarY from the table or the
    // explicit values, 0:0 for idc 0 (unspecified) and the reserved values.
    bool aspectRatioPresent = false;
    uint8_t aspectRatioIdc = 0;
    uint32_t sarX = 0;
    uint32_t sarY = 0;
    // video_signal_type(): the range and, when colourPresent, the colour
    // code points of ISO/IEC 23091-2 (2 where the set says nothing).
    bool signalTypePresent = false;
    bool fullRange = false;
    bool colourPresent = false;
    uint32_t colourPrimaries = 2;
    uint32_t transfer = 2;
    uint32_t matrix = 2;
    // The clock, 0 when not given: time_scale / num_units_in_tick counts
    // fields, so frames per second are half of it.
    uint32_t unitsInTick = 0;
    uint32_t timeScale = 0;
};

// What a sequence parameter set NAL unit (header byte included, emulation
// prevention bytes still in place) tells. Profile, constraints and level
// are filled as far as the unit holds them; the return value says whether
// the rest, up to the picture size, is a valid set (see the .cpp for what
// is refused).
bool ReadH264Sps(std::span<const uint8_t> nal, H264Sps* out);

}  // namespace zan
