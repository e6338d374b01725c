// RIFF chunk framing shared by the WAV and AVI parsers: a four-character
// identifier, a little-endian u32 size S, then S bytes of data and one pad
// byte when S is odd, so that chunks start at even offsets.
#pragma once

#include <cstdint>

namespace zan {

// Size of a chunk's data with its pad byte.
constexpr uint64_t RiffPaddedSize(uint32_t size) { return uint64_t{size} + (size & 1u); }

}  // namespace zan
