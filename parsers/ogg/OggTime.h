// Granule positions to times. A granule position counts samples (audio) or
// frames (video) in the stream's own units, so a time is a product over a
// divisor that may not fit 64 bits on the way: the product is formed in
// 128 bits.
#pragma once

#include <cstdint>

namespace zan::ogg {

// round(a x b / c) for c > 0, rounding up when the remainder is more than
// half of c; UINT64_MAX when the quotient does not fit 64 bits.
uint64_t MulDivRound(uint64_t a, uint64_t b, uint64_t c);

}  // namespace zan::ogg
