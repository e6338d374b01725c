// HEVC video: picture size, bit depth and colour from the first sequence
// parameter set of the stream (formats/HevcSps.h).
#include "VideoHeaders.h"
#include "formats/HevcSps.h"
#include "formats/StartCodes.h"
#include "formats/VideoConfigRecords.h"

namespace zan::mxpar {

bool ReadHevcSps(std::span<const uint8_t> es, VideoProperties* out) {
    bool found = false;
    ForEachStartCode(es, [&](uint8_t code, std::span<const uint8_t> nal) {
        if (((code >> 1) & 0x3F) != kHevcNalSps) return false;
        HevcSps sps;
        found = zan::ReadHevcSps(nal, &sps);
        if (found) {
            out->width = sps.width;
            out->height = sps.height;
            out->subtype = subtype::kHevc;
            VideoCodingFacts facts;
            if (ReadHevcSpsFacts(nal, &facts)) {
                out->bitDepth = facts.bitDepth;
                out->colour = facts.colour;
            }
        }
        return found;
    });
    return found;
}

}  // namespace zan::mxpar
