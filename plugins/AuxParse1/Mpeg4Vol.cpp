// MPEG-4 Part 2 video object layer header (ISO/IEC 14496-2 6.2.3), start
// codes 00 00 01 20 to 2F, as far as the rectangular picture size.
#include <numeric>

#include "VideoHeaders.h"
#include "formats/StartCodes.h"
#include "io/BitReader.h"

namespace zan::mxpar {
namespace {

// Pixel aspect ratios indexed by their code; row 0 is not read and only keeps code and index
// equal.
constexpr uint32_t kPar[6][2] = {{0, 0}, {1, 1}, {12, 11}, {10, 11}, {16, 11}, {40, 33}};

// Fields are read strictly in bit order, because each optional block shifts all that follows.
// Returning false lets the search go on to the next header.
bool ParseVol(std::span<const uint8_t> body, VideoProperties* out) {
    // The first byte is the start code's own value, not header data.
    const std::vector<uint8_t> bits = PaddedCopy(body.subspan(1), 64);
    BitReader br(bits.data(), static_cast<int32_t>(bits.size()));
    ReadFlag(&br);      // random_accessible_vol
    ReadBits(8, &br);   // video_object_type_indication
    // Stays 1 unless the header gives one; it decides below whether a shape of 3 is followed by 4
    // more bits.
    uint32_t verid = 1;
    if (ReadFlag(&br)) {
        verid = ReadBits(4, &br);
        ReadBits(3, &br);
    }
    uint32_t parX = 1, parY = 1;
    // Code 15 carries its own ratio in two bytes; 0 and 6 to 14 keep square pixels.
    const uint32_t aspect = ReadBits(4, &br);
    if (aspect == 15) {
        parX = ReadBits(8, &br);
        parY = ReadBits(8, &br);
    } else if (aspect >= 1 && aspect <= 5) {
        parX = kPar[aspect][0];
        parY = kPar[aspect][1];
    }
    if (ReadFlag(&br)) {  // vol_control_parameters
        ReadBits(3, &br);
        if (ReadFlag(&br)) {  // vbv_parameters
            const uint32_t high = ReadBits(15, &br);
            ReadFlag(&br);
            const uint32_t low = ReadBits(15, &br);
            ReadFlag(&br);
            out->bitRate = ((high << 15) | low) * 400;
            ReadBits(15 + 1 + 3 + 11 + 1 + 15 + 1, &br);
        }
    }
    const uint32_t shape = ReadBits(2, &br);
    if (shape == 3 && verid != 1) ReadBits(4, &br);
    ReadFlag(&br);
    const uint32_t resolution = ReadBits(16, &br);
    ReadFlag(&br);
    if (br.failed || resolution == 0) return false;
    if (ReadFlag(&br)) {  // fixed_vop_rate
        // The increment is as wide as values below resolution need, at least one bit: 30000 takes
        // 15, as 16384 is too small and 32768 is enough. An increment of 1001 then gives about
        // 29.97 frames per second.
        uint32_t bits = 1;
        while ((1u << bits) < resolution && bits < 16) ++bits;
        const uint32_t increment = ReadBits(static_cast<int32_t>(bits), &br);
        if (increment != 0) out->frameRate = static_cast<double>(resolution) / increment;
    }
    if (shape != 0) return false;  // only rectangular objects have a size here
    ReadFlag(&br);
    out->width = ReadBits(13, &br);
    ReadFlag(&br);
    out->height = ReadBits(13, &br);
    if (br.failed || out->width == 0 || out->height == 0) return false;
    // A zero in an explicit ratio leaves the aspect unwritten. Otherwise 720x576 with 12:11 gives
    // 8640:6336, divided by 576 to 15:11; the size was checked above, so the divisor is not zero.
    if (parX != 0 && parY != 0) {
        const uint64_t x = static_cast<uint64_t>(out->width) * parX, y = static_cast<uint64_t>(out->height) * parY;
        const uint64_t g = std::gcd(x, y);
        out->aspectX = static_cast<uint32_t>(x / g);
        out->aspectY = static_cast<uint32_t>(y / g);
    }
    out->subtype = subtype::kMpeg4Video;
    return true;
}

}  // namespace

bool ReadMpeg4Vol(std::span<const uint8_t> es, VideoProperties* out) {
    bool found = false;
    ForEachStartCode(es, [&](uint8_t code, std::span<const uint8_t> body) {
        if (code < 0x20 || code > 0x2F) return false;
        // A header that cannot be used does not end the scan; the first usable one does.
        found = ParseVol(body, out);
        return found;
    });
    return found;
}

}  // namespace zan::mxpar
