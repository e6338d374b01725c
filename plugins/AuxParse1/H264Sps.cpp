// H.264 sequence parameter set (ITU-T H.264 7.3.2.1) with its VUI (E.1.1)
// as far as the timing information.
#include <numeric>

#include "NalUnits.h"
#include "VideoHeaders.h"
#include "io/BitReader.h"

namespace zan::mxpar {
namespace {

// Profiles whose SPS carries chroma format, bit depths and scaling lists.
bool HasChromaInfo(uint32_t profile) {
    switch (profile) {
    case 100: case 110: case 122: case 244: case 44: case 83: case 86: case 118: case 128: case 138: case 139:
    case 134: case 135:
        return true;
    default:
        return false;
    }
}

// delta_scale is -128 to 127; anything else is not an SPS.
bool SkipScalingList(BitReader* br, int size) {
    // Each entry is coded as a difference from the one before, starting at 8. Once next becomes 0
    // the rest of the list repeats last and has no bits in the stream, so the loop runs on without
    // reading. A first delta of -8 gives (8 - 8 + 256) % 256 = 0, and that one code is the whole
    // list.
    int32_t last = 8, next = 8;
    for (int j = 0; j < size && !br->failed; ++j) {
        if (next != 0) {
            const int32_t delta = ReadSe(br);
            if (delta < -128 || delta > 127) return false;
            // Adding 256 keeps the operand positive for negative deltas; last 250 with delta 10
            // wraps to 4.
            next = (last + delta + 256) % 256;
        }
        last = next == 0 ? last : next;
    }
    return true;
}

// Sample aspect ratios of aspect_ratio_idc 1 to 16 (Table E-1).
constexpr uint32_t kSar[17][2] = {{0, 0},   {1, 1},   {12, 11}, {10, 11}, {16, 11}, {40, 33},
                                  {24, 11}, {20, 11}, {32, 11}, {80, 33}, {18, 11}, {15, 11},
                                  {64, 33}, {160, 99}, {4, 3},  {3, 2},   {2, 1}};

// Reads the fields in stream order. Most are variable-length codes, so even unused ones must be
// read to reach the next. Each false return comes before the first write to out; once the size is
// known the result is true, even if the VUI is cut short.
bool ParseSps(const std::vector<uint8_t>& rbsp, VideoProperties* out) {
    BitReader br(rbsp.data(), static_cast<int32_t>(rbsp.size()));
    ReadBits(8, &br);  // NAL header
    const uint32_t profile = ReadBits(8, &br);
    ReadBits(16, &br);  // constraint flags, level
    ReadUe(&br);        // seq_parameter_set_id
    // 4:2:0 is implied for profiles that do not send the chroma format.
    uint32_t chroma = 1;
    if (HasChromaInfo(profile)) {
        chroma = ReadUe(&br);
        if (chroma == 3) ReadFlag(&br);  // separate colour planes
        ReadUe(&br);
        ReadUe(&br);  // bit depths
        ReadFlag(&br);
        if (ReadFlag(&br)) {
            // Six 4x4 lists of 16 entries come first, then the 8x8 lists of 64: two of them, or
            // six for 4:4:4.
            for (int i = 0; i < (chroma != 3 ? 8 : 12) && !br.failed; ++i) {
                if (ReadFlag(&br) && !SkipScalingList(&br, i < 6 ? 16 : 64)) return false;
            }
        }
    }
    if (chroma > 3) return false;
    ReadUe(&br);  // log2_max_frame_num_minus4
    const uint32_t pocType = ReadUe(&br);
    if (pocType == 0) {
        ReadUe(&br);
    } else if (pocType == 1) {
        ReadFlag(&br);
        ReadSe(&br);
        ReadSe(&br);
        const uint32_t cycle = ReadUe(&br);
        if (cycle > 255) return false;
        for (uint32_t i = 0; i < cycle && !br.failed; ++i) ReadSe(&br);
    }
    ReadUe(&br);    // max_num_ref_frames
    ReadFlag(&br);  // gaps_in_frame_num_value_allowed_flag
    const uint32_t widthMbs = ReadUe(&br) + 1;
    const uint32_t heightUnits = ReadUe(&br) + 1;
    const uint32_t frameMbsOnly = ReadFlag(&br);
    // The macroblock-adaptive frame/field flag is present only when field coding is allowed.
    if (!frameMbsOnly) ReadFlag(&br);
    ReadFlag(&br);  // direct_8x8_inference_flag
    uint32_t crop[4] = {0, 0, 0, 0};
    if (ReadFlag(&br)) {
        for (auto& c : crop) c = ReadUe(&br);
    }
    // A reader that ran out of data is caught here for all the fields above. The limit of 1024
    // units keeps the 32-bit products below small: at most 1024 * 16 * 2 = 32768.
    if (br.failed || widthMbs > 1024 || heightUnits > 1024) return false;
    // Crop offsets count chroma samples, and pairs of lines when fields are allowed. With 4:2:0,
    // frames only and 68 units, the height is 1088; a bottom crop of 4 removes 2 * 4 = 8 lines and
    // leaves 1080.
    const uint32_t cropX = chroma == 1 || chroma == 2 ? 2 : 1;
    const uint32_t cropY = (chroma == 1 ? 2 : 1) * (2 - frameMbsOnly);
    const uint32_t width = widthMbs * 16;
    const uint32_t height = heightUnits * 16 * (2 - frameMbsOnly);
    const uint64_t cutX = static_cast<uint64_t>(cropX) * (static_cast<uint64_t>(crop[0]) + crop[1]);
    const uint64_t cutY = static_cast<uint64_t>(cropY) * (static_cast<uint64_t>(crop[2]) + crop[3]);
    // A crop that would leave nothing is ignored and the full coded size is kept.
    out->width = cutX < width ? width - static_cast<uint32_t>(cutX) : width;
    out->height = cutY < height ? height - static_cast<uint32_t>(cutY) : height;
    out->subtype = subtype::kH264;

    // Samples count as square without a VUI or for an index from 17 to 254. Index 0 loads 0:0 from
    // the table, which skips the aspect ratio below.
    uint32_t sarX = 1, sarY = 1;
    if (ReadFlag(&br)) {  // vui_parameters_present_flag
        if (ReadFlag(&br)) {
            const uint32_t idc = ReadBits(8, &br);
            if (idc == 255) {
                sarX = ReadBits(16, &br);
                sarY = ReadBits(16, &br);
            } else if (idc <= 16) {
                sarX = kSar[idc][0];
                sarY = kSar[idc][1];
            }
        }
        if (ReadFlag(&br)) ReadFlag(&br);  // overscan
        if (ReadFlag(&br)) {               // video signal type
            ReadBits(4, &br);
            if (ReadFlag(&br)) ReadBits(24, &br);
        }
        if (ReadFlag(&br)) {  // chroma location
            ReadUe(&br);
            ReadUe(&br);
        }
        if (ReadFlag(&br)) {  // timing
            // A tick is one field, so a frame takes two: time scale 60000 with 1001 units per tick
            // gives 60000 / 2002, about 29.97.
            const uint32_t unitsInTick = ReadBits(32, &br);
            const uint32_t timeScale = ReadBits(32, &br);
            if (!br.failed && unitsInTick != 0 && timeScale != 0)
                out->frameRate = static_cast<double>(timeScale) / (2.0 * unitsInTick);
        }
    }
    // Display proportions are the picture size times the sample shape, reduced: 720x576 at 16:11
    // is 11520:6336, or 20:11. The products need 64 bits because an explicit sample ratio has 16
    // bits a side.
    if (sarX != 0 && sarY != 0 && !br.failed) {
        const uint64_t x = static_cast<uint64_t>(out->width) * sarX;
        const uint64_t y = static_cast<uint64_t>(out->height) * sarY;
        const uint64_t g = std::gcd(x, y);
        if (g != 0 && x / g <= 0xFFFFFFFF && y / g <= 0xFFFFFFFF) {
            out->aspectX = static_cast<uint32_t>(x / g);
            out->aspectY = static_cast<uint32_t>(y / g);
        }
    }
    return true;
}

}  // namespace

bool ReadH264Sps(std::span<const uint8_t> es, VideoProperties* out) {
    bool found = false;
    ForEachStartCode(es, [&](uint8_t code, std::span<const uint8_t> nal) {
        // The low five bits hold the NAL type, the bits above them the reference importance: 0x67
        // & 0x1F is 7, an SPS. The span still starts with this byte, which ParseSps reads as the
        // NAL header. If parsing fails, found stays false and the callback returns false.
        if ((code & 0x1F) != 7) return false;
        found = ParseSps(UnescapeNal(nal), out);
        return found;
    });
    return found;
}

}  // namespace zan::mxpar
