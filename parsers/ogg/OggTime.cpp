#include "parsers/ogg/OggTime.h"

namespace zan::ogg {
namespace {

struct U128 {
    uint64_t hi;
    uint64_t lo;
};

U128 Multiply(uint64_t a, uint64_t b) {
    const uint64_t aLo = a & 0xFFFFFFFFu, aHi = a >> 32;
    const uint64_t bLo = b & 0xFFFFFFFFu, bHi = b >> 32;
    const uint64_t ll = aLo * bLo, lh = aLo * bHi, hl = aHi * bLo, hh = aHi * bHi;
    const uint64_t mid = (ll >> 32) + (lh & 0xFFFFFFFFu) + (hl & 0xFFFFFFFFu);
    return {hh + (lh >> 32) + (hl >> 32) + (mid >> 32), (mid << 32) | (ll & 0xFFFFFFFFu)};
}

}  // namespace

uint64_t MulDivRound(uint64_t a, uint64_t b, uint64_t c) {
    if (c == 0) return 0;
    const U128 p = Multiply(a, b);
    if (p.hi >= c) return UINT64_MAX;
    // Long division of the 128-bit product, one bit at a time; the
    // remainder stays below c, the quotient fits 64 bits since hi < c.
    uint64_t rem = p.hi;
    uint64_t quot = 0;
    for (int i = 63; i >= 0; --i) {
        const bool carry = (rem >> 63) != 0;
        rem = (rem << 1) | ((p.lo >> i) & 1);
        quot <<= 1;
        if (carry || rem >= c) {
            rem -= c;
            quot |= 1;
        }
    }
    if (rem > (c >> 1)) {
        if (quot == UINT64_MAX) return UINT64_MAX;
        ++quot;
    }
    return quot;
}

}  // namespace zan::ogg
