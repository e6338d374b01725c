/*
 * Walks an AVC decoder configuration record front to back with the caller's cursor, keeping the
 * profile, the level and views of the first SPS and PPS. All fields share that one cursor, so the
 * reads must stay in record order, and an SPS that is not kept still has to be consumed before the
 * next length can be read.
 */
#include "formats/AvcDecoderConfig.h"

#include "formats/H264Sps.h"

namespace zan {
namespace {

uint8_t NalType(const uint8_t* nal) { return nal[0] & 31u; }

std::span<const uint8_t> Take(ByteCursor& c, uint16_t length) {
    const std::string_view bytes = c.Bytes(length);
    return {reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size()};
}

}  // namespace

size_t ReadAvcDecoderConfig(ByteCursor& c, AvcDecoderConfig* out) {
    const size_t start = c.Position();
    c.Skip(1);  // configurationVersion
    if (!c.Has(1)) return c.Position() - start;
    out->profile = c.U8();
    c.Skip(1);  // profile_compatibility
    if (!c.Has(1)) return c.Position() - start;
    out->level = c.U8();

    c.Skip(1);  // lengthSizeMinusOne
    // The low 5 bits are the count: a byte of 0xE1 gives one set.
    const uint32_t spsCount = c.U8() & 31u;
    for (uint32_t i = 0; i < spsCount && !c.Failed(); ++i) {
        const uint16_t length = c.BE16();
        if (length == 0 || c.Failed()) continue;
        if (!c.Has(length)) {
            c.Skip(length);
            break;
        }
        const std::span<const uint8_t> nal = Take(c, length);
        // Zero lengths were passed over above, so the byte that NalType reads exists.
        if (i == 0 && NalType(nal.data()) == kH264NalSps) out->sps = nal;
    }
    const uint8_t ppsCount = c.U8();
    if (ppsCount != 0 && !c.Failed()) {
        const uint16_t length = c.BE16();
        if (length != 0 && c.Has(length)) {
            const std::span<const uint8_t> nal = Take(c, length);
            if (NalType(nal.data()) == kH264NalPps) out->pps = nal;
        } else if (length != 0) {
            c.Skip(length);
        }
    }
    return c.Position() - start;
}

}  // namespace zan
