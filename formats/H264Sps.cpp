#include "formats/H264Sps.h"

#include <vector>

#include "formats/StartCodes.h"
#include "io/BitReader.h"

namespace zan {
namespace {

// A set is a few dozen bytes; scaling matrices and the VUI stay far below
// this even at their largest.
constexpr size_t kMaxSetBytes = 4096;

// Annex A: neither dimension of a picture exceeds Sqrt(8 * MaxFS)
// macroblocks, MaxFS being 139264 at the highest level (6.2).
constexpr uint64_t kMaxMacroblocksPerSide = 1055;

// The RBSP after the NAL header, up to the byte that holds the stop bit
// (trailing zero bytes, such as the first byte of a following 4-byte start
// code, are not part of it), and a bit reader over it. BitReader cannot
// hand out the very last bit of its buffer, so one zero byte is kept after
// the stop bit's byte.
struct RbspBits {
    std::vector<uint8_t> bytes;
    BitReader br;

    explicit RbspBits(std::span<const uint8_t> nal) : bytes(UnescapeNal(nal, kMaxSetBytes)) {
        size_t last = bytes.size();
        while (last > 1 && bytes[last - 1] == 0) --last;
        bytes.resize(last);
        if (!bytes.empty()) bytes.erase(bytes.begin());  // the NAL header
        if (bytes.empty()) return;
        bytes.push_back(0);
        br = BitReader(bytes.data(), static_cast<int32_t>(bytes.size()));
    }
    size_t Size() const { return bytes.empty() ? 0 : bytes.size() - 1; }
};

// Profiles whose set carries the chroma format, bit depths and scaling
// matrices (clause 7.3.2.1.1).
bool HasChromaInfo(uint32_t profile) {
    switch (profile) {
        case 100: case 110: case 122: case 244: case 44: case 83:
        case 86: case 118: case 128: case 138: case 139: case 134: case 135:
            return true;
        default:
            return false;
    }
}

// scaling_list(): only stepped over (clause 7.3.2.1.1.1). delta_scale is
// -128 to 127; a set with another value is not read.
bool SkipScalingList(BitReader* br, int size) {
    int32_t last = 8;
    int32_t next = 8;
    for (int j = 0; j < size && !br->failed; ++j) {
        if (next != 0) {
            const int32_t delta = ReadSe(br);
            if (delta < -128 || delta > 127) return false;
            next = (last + delta + 256) % 256;
        }
        if (next != 0) last = next;
    }
    return true;
}

bool SkipScalingMatrix(BitReader* br, uint32_t chromaFormat) {
    const int lists = chromaFormat != 3 ? 8 : 12;
    for (int i = 0; i < lists && !br->failed; ++i) {
        if (ReadFlag(br) && !SkipScalingList(br, i < 6 ? 16 : 64)) return false;
    }
    return true;
}

// pic_order_cnt_type and what follows it; false for a type beyond 2.
bool SkipPictureOrder(BitReader* br) {
    const uint32_t type = ReadUe(br);
    if (type == 0) {
        ReadUe(br);  // log2_max_pic_order_cnt_lsb_minus4
    } else if (type == 1) {
        ReadFlag(br);  // delta_pic_order_always_zero_flag
        ReadSe(br);    // offset_for_non_ref_pic
        ReadSe(br);    // offset_for_top_to_bottom_field
        const uint32_t cycle = ReadUe(br);
        if (cycle > 255) return false;
        for (uint32_t i = 0; i < cycle && !br->failed; ++i) ReadSe(br);
    } else if (type != 2) {
        return false;
    }
    return true;
}

// Sample aspect ratios of aspect_ratio_idc 1 to 16 (table E-1).
constexpr uint32_t kSampleAspect[17][2] = {{0, 0},   {1, 1},   {12, 11}, {10, 11}, {16, 11}, {40, 33},
                                           {24, 11}, {20, 11}, {32, 11}, {80, 33}, {18, 11}, {15, 11},
                                           {64, 33}, {160, 99}, {4, 3},  {3, 2},   {2, 1}};
constexpr uint32_t kExtendedSar = 255;

// vui_parameters() as far as the timing information (annex E.1.1).
void ReadVui(BitReader* br, H264Sps* out) {
    H264Sps vui;
    vui.aspectRatioPresent = ReadFlag(br) != 0;
    if (vui.aspectRatioPresent) {
        vui.aspectRatioIdc = static_cast<uint8_t>(ReadBits(8, br));
        if (vui.aspectRatioIdc == kExtendedSar) {
            vui.sarX = ReadBits(16, br);
            vui.sarY = ReadBits(16, br);
        } else if (vui.aspectRatioIdc <= 16) {
            vui.sarX = kSampleAspect[vui.aspectRatioIdc][0];
            vui.sarY = kSampleAspect[vui.aspectRatioIdc][1];
        }
    }
    if (ReadFlag(br)) ReadFlag(br);  // overscan_info_present_flag, overscan_appropriate_flag
    vui.signalTypePresent = ReadFlag(br) != 0;
    if (vui.signalTypePresent) {
        ReadBits(3, br);  // video_format
        vui.fullRange = ReadFlag(br) != 0;
        vui.colourPresent = ReadFlag(br) != 0;
        if (vui.colourPresent) {
            vui.colourPrimaries = ReadBits(8, br);
            vui.transfer = ReadBits(8, br);
            vui.matrix = ReadBits(8, br);
        }
    }
    if (ReadFlag(br)) {  // chroma_loc_info_present_flag
        ReadUe(br);
        ReadUe(br);
    }
    if (ReadFlag(br)) {  // timing_info_present_flag
        vui.unitsInTick = ReadBits(32, br);
        vui.timeScale = ReadBits(32, br);
    }
    if (br->failed) {
        out->vuiCutShort = true;
        return;
    }
    out->aspectRatioPresent = vui.aspectRatioPresent;
    out->aspectRatioIdc = vui.aspectRatioIdc;
    out->sarX = vui.sarX;
    out->sarY = vui.sarY;
    out->signalTypePresent = vui.signalTypePresent;
    out->fullRange = vui.fullRange;
    out->colourPresent = vui.colourPresent;
    out->colourPrimaries = vui.colourPrimaries;
    out->transfer = vui.transfer;
    out->matrix = vui.matrix;
    out->unitsInTick = vui.unitsInTick;
    out->timeScale = vui.timeScale;
}

}  // namespace

// Refused: a set cut short before the picture size, a chroma format beyond
// 4:4:4, a scaling list delta or picture order type out of its range, a
// picture larger than the largest level allows, and cropping that leaves
// no picture.
bool ReadH264Sps(std::span<const uint8_t> nal, H264Sps* out) {
    RbspBits bits(nal);
    const size_t size = bits.Size();
    out->headerBytes = static_cast<uint8_t>(size < 3 ? size : 3);
    if (size == 0) return false;
    BitReader* br = &bits.br;
    out->profile = static_cast<uint8_t>(ReadBits(8, br));
    out->constraints = static_cast<uint8_t>(size > 1 ? ReadBits(8, br) : 0);
    out->level = static_cast<uint8_t>(size > 2 ? ReadBits(8, br) : 0);
    ReadUe(br);  // seq_parameter_set_id
    uint32_t chromaFormat = 1;
    bool separatePlanes = false;
    if (HasChromaInfo(out->profile)) {
        chromaFormat = ReadUe(br);
        if (chromaFormat > 3) return false;
        if (chromaFormat == 3) separatePlanes = ReadFlag(br) != 0;
        const uint32_t lumaMinus8 = ReadUe(br);
        const uint32_t chromaMinus8 = ReadUe(br);
        // 0 to 6 (14 bits) in every profile.
        if (lumaMinus8 > 6 || chromaMinus8 > 6) return false;
        out->bitDepthLuma = 8 + lumaMinus8;
        out->bitDepthChroma = 8 + chromaMinus8;
        ReadFlag(br);  // qpprime_y_zero_transform_bypass_flag
        if (ReadFlag(br) && !SkipScalingMatrix(br, chromaFormat)) return false;  // seq_scaling_matrix_present_flag
    }
    ReadUe(br);  // log2_max_frame_num_minus4
    if (!SkipPictureOrder(br)) return false;
    ReadUe(br);    // max_num_ref_frames
    ReadFlag(br);  // gaps_in_frame_num_value_allowed_flag
    const uint64_t widthMbs = uint64_t{ReadUe(br)} + 1;
    const uint64_t heightMapUnits = uint64_t{ReadUe(br)} + 1;
    const uint32_t frameMbsOnly = ReadFlag(br);
    if (!frameMbsOnly) ReadFlag(br);  // mb_adaptive_frame_field_flag
    ReadFlag(br);                     // direct_8x8_inference_flag
    uint64_t cropLeft = 0, cropRight = 0, cropTop = 0, cropBottom = 0;
    if (ReadFlag(br)) {  // frame_cropping_flag
        cropLeft = ReadUe(br);
        cropRight = ReadUe(br);
        cropTop = ReadUe(br);
        cropBottom = ReadUe(br);
    }
    if (br->failed) return false;
    const uint64_t heightMbs = heightMapUnits * (2 - frameMbsOnly);
    if (widthMbs > kMaxMacroblocksPerSide || heightMbs > kMaxMacroblocksPerSide) return false;

    // Crop units (clause 7.4.2.1.1): chroma samples for 4:2:0 and 4:2:2
    // horizontally, for 4:2:0 vertically; field pictures count twice.
    const uint32_t chromaArrayType = separatePlanes ? 0 : chromaFormat;
    const uint64_t unitX = (chromaArrayType == 1 || chromaArrayType == 2) ? 2 : 1;
    const uint64_t unitY = (chromaArrayType == 1 ? 2 : 1) * (2 - frameMbsOnly);
    const uint64_t cropX = unitX * (cropLeft + cropRight);
    const uint64_t cropY = unitY * (cropTop + cropBottom);
    if (cropX >= widthMbs * 16 || cropY >= heightMbs * 16) return false;
    out->chromaFormat = chromaFormat;
    out->frameMbsOnly = frameMbsOnly != 0;
    out->width = static_cast<uint32_t>(widthMbs * 16 - cropX);
    out->height = static_cast<uint32_t>(heightMbs * 16 - cropY);
    out->vuiPresent = ReadFlag(br) != 0;
    if (br->failed) {
        out->vuiCutShort = true;
    } else if (out->vuiPresent) {
        ReadVui(br, out);
    }
    return true;
}

}  // namespace zan
