/*
 * Looks a code up exactly as written, and only when that gives no codec id compares its upper-case
 * form with four MPEG-4 spellings.
 */
#include "parsers/avi/VideoCodecs.h"

#include "io/CodecIds.h"
#include "io/CodecTables.h"
#include "io/Readers.h"

namespace zan::avi {
namespace {

uint32_t UpperCase(uint32_t fourcc) {
    uint32_t out = 0;
    for (int shift = 0; shift < 32; shift += 8) {
        uint32_t c = (fourcc >> shift) & 0xFF;
        // Only ASCII letters change; digits and other bytes stay, so "dx50" becomes "DX50".
        if (c >= 'a' && c <= 'z') c -= 'a' - 'A';
        out |= c << shift;
    }
    return out;
}

}  // namespace

VideoCodec VideoCodecOf(uint32_t fourcc) {
    const uint32_t id = FourccCodecId(fourcc);
    if (id != kCodecNone) return {FourccName(fourcc), id};
    const uint32_t upper = UpperCase(fourcc);
    switch (upper) {
        case FourCCLE("XVID"):
        case FourCCLE("DIVX"):
        case FourCCLE("DX50"):
            return {FourccName(upper), FourccCodecId(upper)};
        case FourCCLE("FMP4"):
            return {u"MPEG-4", kCodecMpeg4};
        default:
            // The id is kCodecNone here, and the name comes from the code's original spelling.
            return {FourccName(fourcc), id};
    }
}

}  // namespace zan::avi
