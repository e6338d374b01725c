// The HEVC sequence parameter set (ITU-T H.265 clause 7.3.2.2) up to the
// conformance window, which gives the picture size; with the general
// profile, tier and level of its profile_tier_level() (clause 7.3.3), the
// bit depths, and, walking on over the coding tools and the reference
// picture sets, the VUI (annex E.2.1) as far as its timing information.
#pragma once

#include <cstdint>
#include <span>

namespace zan {

inline constexpr uint8_t kHevcNalSps = 33;

struct HevcSps {
    uint8_t profile = 0;  // general_profile_idc: 1 Main, 2 Main 10, 3 Main Still Picture, 4 range extensions ...
    bool highTier = false;
    uint8_t level = 0;  // general_level_idc: 30 times the level number
    uint32_t chromaFormat = 1;
    // The displayed picture: the coded size less the conformance window.
    uint32_t width = 0;
    uint32_t height = 0;
    uint32_t bitDepthLuma = 8;
    uint32_t bitDepthChroma = 8;
    // The VUI; vuiRead is false when the set has none or ends, or holds a
    // value out of its range, before it.
    bool vuiRead = false;
    bool colourPresent = false;  // video_signal_type_present_flag
    bool fullRange = false;
    uint32_t colourPrimaries = 2;  // 2: unspecified
    uint32_t transfer = 2;
    uint32_t matrix = 2;
    uint32_t sarX = 0;  // sample aspect ratio, 0:0 when not given
    uint32_t sarY = 0;
    // The clock, 0 when not given: time_scale / num_units_in_tick pictures
    // per second.
    uint32_t unitsInTick = 0;
    uint32_t timeScale = 0;
};

// What a sequence parameter set NAL unit (its two header bytes included,
// emulation prevention bytes still in place) tells; false when it is cut
// short before the conformance window, has more than 7 sub-layers or a
// chroma format beyond 4:4:4, or gives no picture or one wider or higher
// than 16888 samples (Sqrt(8 x MaxLumaPs) at the largest level).
bool ReadHevcSps(std::span<const uint8_t> nal, HevcSps* out);

}  // namespace zan
