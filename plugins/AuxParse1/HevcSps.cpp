// HEVC sequence parameter set (ITU-T H.265 7.3.2.2) up to the conformance
// window, which gives the picture size.
#include "NalUnits.h"
#include "VideoHeaders.h"
#include "io/BitReader.h"

namespace zan::mxpar {
namespace {

void SkipProfileTierLevel(BitReader* br, uint32_t maxSubLayersMinus1) {
    ReadBits(32, br);
    ReadBits(32, br);
    ReadBits(32, br);  // general profile, tier, flags and level: 96 bits
    bool profile[8] = {}, level[8] = {};
    // The presence flags of all sub-layers come before any sub-layer data, so they are kept until
    // the second loop.
    for (uint32_t i = 0; i < maxSubLayersMinus1; ++i) {
        profile[i] = ReadFlag(br) != 0;
        level[i] = ReadFlag(br) != 0;
    }
    if (maxSubLayersMinus1 > 0) {
        // Padding fills the flag pairs up to eight: two sub-layers use 4 bits of flags and 12 of
        // padding. Without sub-layers there is no padding at all.
        for (uint32_t i = maxSubLayersMinus1; i < 8; ++i) ReadBits(2, br);
    }
    for (uint32_t i = 0; i < maxSubLayersMinus1; ++i) {
        // A sub-layer profile takes 88 bits and its level 8.
        if (profile[i]) {
            ReadBits(32, br);
            ReadBits(32, br);
            ReadBits(24, br);
        }
        if (level[i]) ReadBits(8, br);
    }
}

bool ParseSps(const std::vector<uint8_t>& rbsp, VideoProperties* out) {
    BitReader br(rbsp.data(), static_cast<int32_t>(rbsp.size()));
    ReadBits(16, &br);  // NAL header
    ReadBits(4, &br);   // sps_video_parameter_set_id
    const uint32_t maxSubLayersMinus1 = ReadBits(3, &br);
    // Besides rejecting a reserved value, this keeps the sub-layer loops inside their arrays of
    // eight.
    if (maxSubLayersMinus1 > 6) return false;
    ReadFlag(&br);
    SkipProfileTierLevel(&br, maxSubLayersMinus1);
    ReadUe(&br);  // sps_seq_parameter_set_id
    const uint32_t chroma = ReadUe(&br);
    if (chroma > 3) return false;
    uint32_t separate = 0;
    if (chroma == 3) separate = ReadFlag(&br);
    const uint32_t width = ReadUe(&br);
    const uint32_t height = ReadUe(&br);
    uint32_t window[4] = {0, 0, 0, 0};
    if (ReadFlag(&br)) {
        for (auto& w : window) w = ReadUe(&br);
    }
    if (br.failed || width == 0 || height == 0 || width > 16888 || height > 16888) return false;
    // Separately coded colour planes are cropped like monochrome, in single samples. Otherwise the
    // window counts chroma samples: for 4:2:0, height 1088 with a bottom offset of 4 loses 2 * 4 =
    // 8 lines and becomes 1080.
    const uint32_t arrayType = separate ? 0 : chroma;
    const uint64_t unitX = arrayType == 1 || arrayType == 2 ? 2 : 1;
    const uint64_t unitY = arrayType == 1 ? 2 : 1;
    const uint64_t cutX = unitX * (static_cast<uint64_t>(window[0]) + window[1]);
    const uint64_t cutY = unitY * (static_cast<uint64_t>(window[2]) + window[3]);
    // As with a window larger than the picture, a cut equal to the width or height is ignored.
    out->width = cutX < width ? width - static_cast<uint32_t>(cutX) : width;
    out->height = cutY < height ? height - static_cast<uint32_t>(cutY) : height;
    out->subtype = subtype::kHevc;
    return true;
}

}  // namespace

bool ReadHevcSps(std::span<const uint8_t> es, VideoProperties* out) {
    bool found = false;
    ForEachStartCode(es, [&](uint8_t code, std::span<const uint8_t> nal) {
        // The type sits in bits 1 to 6 of the first header byte: 0x42 >> 1 is 33, an SPS.
        if (((code >> 1) & 0x3F) != 33) return false;
        found = ParseSps(UnescapeNal(nal), out);
        return found;
    });
    return found;
}

}  // namespace zan::mxpar
