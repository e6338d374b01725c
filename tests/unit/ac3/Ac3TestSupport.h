// Fixtures of AC-3 and E-AC-3 frames: the syncinfo and bit stream
// information written by the bit builder, the rest of the frame zeros.
#pragma once

#include <cstdint>

#include "common/TestSupport.h"
#include "formats/Ac3Header.h"

namespace zan::ac3test {

using zantest::Bits;
using zantest::Bytes;

// 48 kHz, 128 kbit/s (frmsizecod 16: 512 bytes), stereo 2/0 with LFE.
inline Bytes Ac3Frame(uint32_t frmsizecod = 16, uint32_t fscod = 0) {
    Bytes head = Bits().Put(16, 0x0B77).Put(16, 0).Put(2, fscod).Put(6, frmsizecod).Put(5, 8).Put(3, 0).Put(3, 2)
                     .Put(2, 0).Put(1, 1).Done(false);
    const auto h = ParseAc3Header(head.Zeros(8).data());
    Bytes frame = Bits().Put(16, 0x0B77).Put(16, 0).Put(2, fscod).Put(6, frmsizecod).Put(5, 8).Put(3, 0).Put(3, 2)
                      .Put(2, 0).Put(1, 1).Done(false);
    frame.Zeros(h->frameBytes - frame.size());
    return frame;
}

// E-AC-3, independent (0) or dependent (1), 48 kHz, 6 blocks, 5.1.
inline Bytes Eac3Frame(uint32_t words, uint32_t streamType = 0) {
    Bytes frame = Bits().Put(16, 0x0B77).Put(2, streamType).Put(3, 0).Put(11, words - 1).Put(2, 0).Put(2, 3).Put(3, 7)
                      .Put(1, 1).Put(5, 16).Done(false);
    frame.Zeros(words * 2 - frame.size());
    return frame;
}

// A dependent E-AC-3 substream of the given acmod with a chanmap (none
// when 0): dialnorm 0, no compression word, chanmape, chanmap.
inline Bytes Eac3Dependent(uint32_t words, uint32_t acmod, uint32_t chanmap) {
    Bits bits;
    bits.Put(16, 0x0B77).Put(2, 1).Put(3, 0).Put(11, words - 1).Put(2, 0).Put(2, 3).Put(3, acmod).Put(1, 0).Put(5, 16)
        .Put(5, 0).Put(1, 0);
    if (chanmap != 0) bits.Put(1, 1).Put(16, chanmap); else bits.Put(1, 0);
    Bytes frame = bits.Done(false);
    frame.Zeros(words * 2 - frame.size());
    return frame;
}

// Locations in chanmap's order, first bit most significant.
constexpr uint32_t kLs = 0x1000, kRs = 0x0800, kBackPair = 0x0200, kWidePair = 0x0020, kHeightPair = 0x0010;

}  // namespace zan::ac3test
