#include "formats/HevcSps.h"

#include <vector>

#include "formats/StartCodes.h"
#include "io/BitReader.h"

namespace zan {
namespace {

constexpr uint32_t kMaxSide = 16888;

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
    return true;
}

}  // namespace zan
