/*
 * Decodes the key and length in front of a value without checking that the value fits in the view,
 * so callers must compare the length with what is left.
 */
#include "parsers/mxf/MxfKlv.h"

namespace zan::mxf {

std::optional<Klv> ReadKlv(ByteView& view) {
    Klv klv;
    klv.start = view.Position();
    if (!view.Read(klv.key.data(), klv.key.size())) return std::nullopt;
    if (klv.key[0] != 0x06 || klv.key[1] != 0x0E || klv.key[2] != 0x2B || klv.key[3] != 0x34) return std::nullopt;
    const uint8_t first = view.U8();
    if (first < 0x80) {
        klv.length = first;
    } else {
        const uint8_t bytes = first & 0x7F;
        // 0x80 alone (an unknown length) has no place in a file.
        if (bytes == 0 || bytes > 8) return std::nullopt;
        // Big-endian: 0x83 00 01 00 gives a length of 256.
        for (uint8_t i = 0; i < bytes; ++i) klv.length = (klv.length << 8) | view.U8();
    }
    if (view.RanOut()) return std::nullopt;
    klv.valueStart = view.Position();
    return klv;
}

}  // namespace zan::mxf
