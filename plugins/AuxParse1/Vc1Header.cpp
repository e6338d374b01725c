// VC-1 (SMPTE 421M) advanced profile sequence header, start code 00 00 01 0F:
//   profile 2, level 3, colour diff format 2, frame rate and bit rate
//   quantisers 3 + 5, postproc 1, max coded width 12, max coded height 12
//   (both in units of 2 pixels, minus 1), pulldown, interlace, frame
//   counter, interpolation, reserved, psf, display extension 1, then the
//   display size, aspect ratio and frame rate.
#include "VideoHeaders.h"
#include "formats/StartCodes.h"
#include "io/BitReader.h"

namespace zan::mxpar {
namespace {

constexpr uint32_t kAspect[14][2] = {{0, 0},   {1, 1},   {12, 11}, {10, 11}, {16, 11}, {40, 33}, {24, 11},
                                     {20, 11}, {32, 11}, {80, 33}, {18, 11}, {15, 11}, {64, 33}, {160, 99}};
constexpr uint32_t kRateNumerator[8] = {0, 24, 25, 30, 50, 60, 48, 72};

bool ParseSequence(std::span<const uint8_t> body, VideoProperties* out) {
    const std::vector<uint8_t> bits = PaddedCopy(body.subspan(1), 64);
    BitReader br(bits.data(), static_cast<int32_t>(bits.size()));
    if (ReadBits(2, &br) != 3) return false;  // advanced profile only
    ReadBits(3 + 2 + 3 + 5 + 1, &br);
    out->width = (ReadBits(12, &br) + 1) * 2;
    out->height = (ReadBits(12, &br) + 1) * 2;
    ReadBits(6, &br);
    if (br.failed) return false;
    out->subtype = subtype::kVc1;
    if (!ReadFlag(&br)) return true;  // no display extension
    const uint32_t displayWidth = ReadBits(14, &br) + 1;
    const uint32_t displayHeight = ReadBits(14, &br) + 1;
    if (ReadFlag(&br)) {
        const uint32_t code = ReadBits(4, &br);
        uint32_t sarX = 0, sarY = 0;
        if (code == 15) {
            sarX = ReadBits(8, &br);
            sarY = ReadBits(8, &br);
        } else if (code < 14) {
            sarX = kAspect[code][0];
            sarY = kAspect[code][1];
        }
        if (sarX != 0 && sarY != 0) {
            out->aspectX = displayWidth * sarX;
            out->aspectY = displayHeight * sarY;
        }
    }
    if (ReadFlag(&br)) {
        if (ReadFlag(&br) == 0) {
            const uint32_t nr = ReadBits(8, &br);
            const uint32_t dr = ReadBits(4, &br);
            if (nr >= 1 && nr <= 7 && (dr == 1 || dr == 2))
                out->frameRate = kRateNumerator[nr] * 1000.0 / (dr == 1 ? 1000 : 1001);
        } else {
            out->frameRate = (ReadBits(16, &br) + 1) / 32.0;
        }
    }
    if (br.failed) out->frameRate = 0;
    return true;
}

}  // namespace

bool ReadVc1SequenceHeader(std::span<const uint8_t> es, VideoProperties* out) {
    bool found = false;
    ForEachStartCode(es, [&](uint8_t code, std::span<const uint8_t> body) {
        if (code != 0x0F || body.size() < 8) return false;
        found = ParseSequence(body, out);
        return found;
    });
    return found;
}

}  // namespace zan::mxpar
