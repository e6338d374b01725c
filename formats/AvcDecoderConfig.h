// The AVC decoder configuration record (ISO/IEC 14496-15 clause 5.3.3.1),
// as found in an MP4 "avcC" box or an FLV AVC sequence header: version (1),
// AVCProfileIndication (1), profile compatibility (1), AVCLevelIndication
// (1), 6 reserved bits and the NAL length size minus one (1), 3 reserved
// bits and the count of sequence parameter sets (5 bits), each set as a
// 16-bit length and the NAL unit, the count of picture parameter sets (1)
// and each of them likewise.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>

#include "io/ByteCursor.h"

namespace zan {

struct AvcDecoderConfig {
    std::optional<uint8_t> profile;
    std::optional<uint8_t> level;  // read only after the profile
    // The first sequence parameter set when the record lists one first and
    // holds it whole (a unit of another type there is not taken), and
    // likewise the first picture parameter set: views into the cursor's
    // bytes.
    std::span<const uint8_t> sps;
    std::span<const uint8_t> pps;
};

// Reads the record, the cursor at its version byte, as far as the bytes
// go; returns the bytes consumed. Sets past the first are stepped over.
size_t ReadAvcDecoderConfig(ByteCursor& c, AvcDecoderConfig* out);

}  // namespace zan
