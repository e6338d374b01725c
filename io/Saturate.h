// Conversions of computed values (durations, bit rates) to the 32-bit
// fields that hold them: out-of-range values stick at the limits instead of
// wrapping or being undefined.
#pragma once

#include <cstdint>

namespace zan {

// Truncates toward zero; negative values and NaN give 0, values past the
// 32-bit range give UINT32_MAX.
constexpr uint32_t SaturateToU32(double v) {
    if (!(v > 0)) return 0;
    if (v >= 4294967295.0) return UINT32_MAX;
    return static_cast<uint32_t>(v);
}

constexpr uint32_t SaturateToU32(uint64_t v) { return v > UINT32_MAX ? UINT32_MAX : static_cast<uint32_t>(v); }

// SaturateToU32 of a value rounded to double precision first. The x87 unit
// of 32-bit x86 builds keeps products and quotients in extended precision,
// so 2.025 s x 1000 truncates to 2024 there and to 2025 everywhere else;
// the store through a volatile double gives every build the same result.
inline uint32_t SaturateToU32Rounded(double v) {
    volatile double rounded = v;
    return SaturateToU32(static_cast<double>(rounded));
}

}  // namespace zan
