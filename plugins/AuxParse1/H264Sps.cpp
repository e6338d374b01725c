// H.264 video: picture size, frame rate, display aspect ratio, bit depth
// and colour from the first sequence parameter set of the stream
// (formats/H264Sps.h).
#include <numeric>

#include "VideoHeaders.h"
#include "formats/H264Sps.h"
#include "formats/StartCodes.h"
#include "formats/VideoConfigRecords.h"

namespace zan::mxpar {
namespace {

// The display aspect ratio: the picture size in samples times the sample
// aspect ratio. Square samples are assumed when the set gives none or a
// reserved value; an unspecified one (0:0) gives no ratio, and neither
// does a set whose VUI is cut short.
void SetAspect(const H264Sps& sps, VideoProperties* out) {
    if (sps.vuiCutShort) return;
    const bool given = sps.aspectRatioPresent && (sps.aspectRatioIdc <= 16 || sps.aspectRatioIdc == 255);
    const uint32_t sarX = given ? sps.sarX : 1;
    const uint32_t sarY = given ? sps.sarY : 1;
    if (sarX == 0 || sarY == 0) return;
    const uint64_t x = static_cast<uint64_t>(out->width) * sarX;
    const uint64_t y = static_cast<uint64_t>(out->height) * sarY;
    const uint64_t g = std::gcd(x, y);
    if (g != 0 && x / g <= 0xFFFFFFFF && y / g <= 0xFFFFFFFF) {
        out->aspectX = static_cast<uint32_t>(x / g);
        out->aspectY = static_cast<uint32_t>(y / g);
    }
}

bool ReadSet(std::span<const uint8_t> nal, VideoProperties* out) {
    H264Sps sps;
    if (!zan::ReadH264Sps(nal, &sps)) return false;
    out->width = sps.width;
    out->height = sps.height;
    out->subtype = subtype::kH264;
    if (sps.unitsInTick != 0 && sps.timeScale != 0) {
        out->frameRate = static_cast<double>(sps.timeScale) / (2.0 * sps.unitsInTick);
    }
    SetAspect(sps, out);
    VideoCodingFacts facts;
    if (ReadH264SpsFacts(nal, &facts)) {
        out->bitDepth = facts.bitDepth;
        out->colour = facts.colour;
    }
    return true;
}

}  // namespace

bool ReadH264Sps(std::span<const uint8_t> es, VideoProperties* out) {
    bool found = false;
    ForEachStartCode(es, [&](uint8_t code, std::span<const uint8_t> nal) {
        if ((code & 0x1F) != kH264NalSps) return false;
        found = ReadSet(nal, out);
        return found;
    });
    return found;
}

}  // namespace zan::mxpar
