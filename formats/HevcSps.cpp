#include "formats/HevcSps.h"

#include <algorithm>
#include <vector>

#include "formats/StartCodes.h"
#include "io/BitReader.h"

namespace zan {
namespace {

constexpr uint32_t kMaxSide = 16888;
// num_short_term_ref_pic_sets is 0 to 64; a set holds at most
// sps_max_dec_pic_buffering (16) pictures.
constexpr uint32_t kMaxShortTermSets = 64;
constexpr uint32_t kMaxDpb = 16;
// The zero bytes UnescapeNal puts after the set.
constexpr size_t kNalPadding = 4;

// profile_tier_level(1, maxSubLayersMinus1): the general profile (space 2
// bits, tier 1, profile_idc 5, 32 compatibility flags, 48 bits of
// constraint flags), the general level (8 bits), then per sub-layer two
// presence flags, the alignment to 8 of them, and the sub-layer profiles
// and levels that are present.
void ReadProfileTierLevel(BitReader* br, uint32_t maxSubLayersMinus1, HevcSps* out) {
    ReadBits(2, br);  // general_profile_space
    out->highTier = ReadFlag(br) != 0;
    out->profile = static_cast<uint8_t>(ReadBits(5, br));
    ReadBits(32, br);  // general_profile_compatibility_flag[32]
    ReadBits(32, br);
    ReadBits(16, br);  // progressive, interlaced, non-packed, frame-only and constraint flags
    out->level = static_cast<uint8_t>(ReadBits(8, br));
    bool profile[8] = {}, level[8] = {};
    for (uint32_t i = 0; i < maxSubLayersMinus1; ++i) {
        profile[i] = ReadFlag(br) != 0;
        level[i] = ReadFlag(br) != 0;
    }
    if (maxSubLayersMinus1 > 0) {
        for (uint32_t i = maxSubLayersMinus1; i < 8; ++i) ReadBits(2, br);  // reserved_zero_2bits
    }
    for (uint32_t i = 0; i < maxSubLayersMinus1; ++i) {
        if (profile[i]) {
            ReadBits(32, br);
            ReadBits(32, br);
            ReadBits(24, br);
        }
        if (level[i]) ReadBits(8, br);
    }
}

// scaling_list_data() (clause 7.3.4), stepped over.
bool SkipScalingListData(BitReader* br) {
    for (int sizeId = 0; sizeId < 4; ++sizeId) {
        for (int matrixId = 0; matrixId < 6; matrixId += sizeId == 3 ? 3 : 1) {
            if (!ReadFlag(br)) {  // scaling_list_pred_mode_flag
                ReadUe(br);       // scaling_list_pred_matrix_id_delta
            } else {
                const int coefficients = std::min(64, 1 << (4 + (sizeId << 1)));
                if (sizeId > 1) ReadSe(br);  // scaling_list_dc_coef_minus8
                for (int i = 0; i < coefficients && !br->failed; ++i) ReadSe(br);
            }
            if (br->failed) return false;
        }
    }
    return true;
}

// The st_ref_pic_set(i) of the set (clause 7.3.7), stepped over. A set
// predicted from the one before reads a flag or two for each picture of
// that one, so the walk keeps each set's picture count (NumDeltaPocs).
bool SkipShortTermRefPicSets(BitReader* br, uint32_t count) {
    uint32_t pictures[kMaxShortTermSets] = {};
    for (uint32_t i = 0; i < count; ++i) {
        const bool predicted = i != 0 && ReadFlag(br) != 0;
        if (predicted) {
            ReadFlag(br);  // delta_rps_sign
            if (ReadUe(br) > 32767) return false;  // abs_delta_rps_minus1
            uint32_t n = 0;
            for (uint32_t j = 0; j <= pictures[i - 1]; ++j) {
                const bool used = ReadFlag(br) != 0;  // used_by_curr_pic_flag
                if (used || ReadFlag(br) != 0) ++n;   // else use_delta_flag
            }
            pictures[i] = n;
        } else {
            const uint32_t negative = ReadUe(br);
            const uint32_t positive = ReadUe(br);
            if (negative > kMaxDpb || positive > kMaxDpb) return false;
            for (uint32_t j = 0; j < negative + positive && !br->failed; ++j) {
                ReadUe(br);    // delta_poc_sX_minus1
                ReadFlag(br);  // used_by_curr_pic_sX_flag
            }
            pictures[i] = negative + positive;
        }
        if (pictures[i] > kMaxDpb || br->failed) return false;
    }
    return true;
}

// vui_parameters() (annex E.2.1) as far as the timing information; not
// taken when the reading went past the set's own bits (into the zeros
// after it).
void ReadVui(BitReader* br, int32_t setBits, HevcSps* out) {
    HevcSps vui;
    if (ReadFlag(br)) {  // aspect_ratio_info_present_flag
        if (ReadBits(8, br) == 255) {
            vui.sarX = ReadBits(16, br);
            vui.sarY = ReadBits(16, br);
        }
    }
    if (ReadFlag(br)) ReadFlag(br);  // overscan_info_present_flag, overscan_appropriate_flag
    vui.colourPresent = ReadFlag(br) != 0;  // video_signal_type_present_flag
    if (vui.colourPresent) {
        ReadBits(3, br);  // video_format
        vui.fullRange = ReadFlag(br) != 0;
        if (ReadFlag(br)) {  // colour_description_present_flag
            vui.colourPrimaries = ReadBits(8, br);
            vui.transfer = ReadBits(8, br);
            vui.matrix = ReadBits(8, br);
        }
    }
    if (ReadFlag(br)) {  // chroma_loc_info_present_flag
        ReadUe(br);
        ReadUe(br);
    }
    ReadBits(3, br);  // neutral_chroma_indication, field_seq and frame_field_info_present flags
    if (ReadFlag(br)) {  // default_display_window_flag
        for (int i = 0; i < 4; ++i) ReadUe(br);
    }
    if (ReadFlag(br)) {  // vui_timing_info_present_flag
        vui.unitsInTick = ReadBits(32, br);
        vui.timeScale = ReadBits(32, br);
    }
    if (br->failed || br->bitOffset > setBits) return;
    out->vuiRead = true;
    out->colourPresent = vui.colourPresent;
    out->fullRange = vui.fullRange;
    out->colourPrimaries = vui.colourPrimaries;
    out->transfer = vui.transfer;
    out->matrix = vui.matrix;
    out->sarX = vui.sarX;
    out->sarY = vui.sarY;
    out->unitsInTick = vui.unitsInTick;
    out->timeScale = vui.timeScale;
}

// What follows the conformance window: the bit depths, then the coding
// tools and reference picture sets up to the VUI. Fills the bit depths and
// the VUI; false when a value is out of its range.
bool ReadAfterWindow(BitReader* br, int32_t setBits, uint32_t maxSubLayersMinus1, HevcSps* out) {
    const uint32_t lumaMinus8 = ReadUe(br);
    const uint32_t chromaMinus8 = ReadUe(br);
    if (br->failed || lumaMinus8 > 8 || chromaMinus8 > 8) return false;
    out->bitDepthLuma = 8 + lumaMinus8;
    out->bitDepthChroma = 8 + chromaMinus8;
    const uint32_t pocLsbBits = ReadUe(br) + 4;  // log2_max_pic_order_cnt_lsb_minus4 + 4
    if (pocLsbBits > 16) return false;
    const uint32_t first = ReadFlag(br) ? 0 : maxSubLayersMinus1;  // sps_sub_layer_ordering_info_present_flag
    for (uint32_t i = first; i <= maxSubLayersMinus1; ++i) {
        for (int j = 0; j < 3; ++j) ReadUe(br);  // max_dec_pic_buffering, num_reorder_pics, max_latency_increase
    }
    for (int i = 0; i < 6; ++i) ReadUe(br);  // block sizes and transform hierarchy depths
    if (ReadFlag(br) && ReadFlag(br) && !SkipScalingListData(br)) return false;  // scaling lists enabled, present
    ReadFlag(br);        // amp_enabled_flag
    ReadFlag(br);        // sample_adaptive_offset_enabled_flag
    if (ReadFlag(br)) {  // pcm_enabled_flag
        ReadBits(8, br);  // PCM bit depths
        ReadUe(br);
        ReadUe(br);
        ReadFlag(br);
    }
    const uint32_t shortTermSets = ReadUe(br);
    if (shortTermSets > kMaxShortTermSets || !SkipShortTermRefPicSets(br, shortTermSets)) return false;
    if (ReadFlag(br)) {  // long_term_ref_pics_present_flag
        const uint32_t longTerm = ReadUe(br);
        if (longTerm > 32) return false;
        for (uint32_t i = 0; i < longTerm && !br->failed; ++i) {
            ReadBits(static_cast<int>(pocLsbBits), br);  // lt_ref_pic_poc_lsb_sps
            ReadFlag(br);                                // used_by_curr_pic_lt_sps_flag
        }
    }
    ReadFlag(br);  // sps_temporal_mvp_enabled_flag
    ReadFlag(br);  // strong_intra_smoothing_enabled_flag
    if (br->failed) return false;
    if (ReadFlag(br)) ReadVui(br, setBits, out);  // vui_parameters_present_flag
    return true;
}

}  // namespace

bool ReadHevcSps(std::span<const uint8_t> nal, HevcSps* out) {
    // The RBSP with the 4 zero bytes UnescapeNal leaves after it, so that
    // a set ending on its last bit can be read to its end.
    const std::vector<uint8_t> rbsp = UnescapeNal(nal);
    BitReader br(rbsp.data(), static_cast<int32_t>(rbsp.size()));
    ReadBits(16, &br);  // NAL header
    ReadBits(4, &br);   // sps_video_parameter_set_id
    const uint32_t maxSubLayersMinus1 = ReadBits(3, &br);
    if (maxSubLayersMinus1 > 6) return false;
    ReadFlag(&br);  // sps_temporal_id_nesting_flag
    ReadProfileTierLevel(&br, maxSubLayersMinus1, out);
    ReadUe(&br);  // sps_seq_parameter_set_id
    const uint32_t chroma = ReadUe(&br);
    if (chroma > 3) return false;
    uint32_t separate = 0;
    if (chroma == 3) separate = ReadFlag(&br);
    const uint32_t width = ReadUe(&br);
    const uint32_t height = ReadUe(&br);
    uint32_t window[4] = {0, 0, 0, 0};
    if (ReadFlag(&br)) {  // conformance_window_flag
        for (auto& w : window) w = ReadUe(&br);
    }
    if (br.failed || width == 0 || height == 0 || width > kMaxSide || height > kMaxSide) return false;
    // Window offsets count chroma samples (clause 7.4.3.2.1); a window that
    // leaves nothing is not applied.
    const uint32_t arrayType = separate ? 0 : chroma;
    const uint64_t unitX = arrayType == 1 || arrayType == 2 ? 2 : 1;
    const uint64_t unitY = arrayType == 1 ? 2 : 1;
    const uint64_t cutX = unitX * (static_cast<uint64_t>(window[0]) + window[1]);
    const uint64_t cutY = unitY * (static_cast<uint64_t>(window[2]) + window[3]);
    out->chromaFormat = chroma;
    out->width = cutX < width ? width - static_cast<uint32_t>(cutX) : width;
    out->height = cutY < height ? height - static_cast<uint32_t>(cutY) : height;
    // The picture is known; what follows only adds to it.
    const int32_t setBits = static_cast<int32_t>(rbsp.size() - kNalPadding) * 8;
    ReadAfterWindow(&br, setBits, maxSubLayersMinus1, out);
    return true;
}

}  // namespace zan
