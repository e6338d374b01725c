// The colour description of a video stream in the code points of ISO/IEC
// 23091-2, as the "colr" nclx box, the VP9 and AV1 configuration records,
// the Matroska Colour element and the H.264 and HEVC VUI give it.
#pragma once

#include <cstdint>

namespace zan {

// 2 means unspecified in each table; range -1 when the file does not say.
struct ColourDescription {
    uint32_t primaries = 2;
    uint32_t transfer = 2;
    uint32_t matrix = 2;
    int32_t fullRange = -1;

    // Fills what this description leaves unspecified from another one (the
    // container first, then the bitstream).
    void FillFrom(const ColourDescription& other) {
        if (primaries == 2) primaries = other.primaries;
        if (transfer == 2) transfer = other.transfer;
        if (matrix == 2) matrix = other.matrix;
        if (fullRange < 0) fullRange = other.fullRange;
    }
};

}  // namespace zan
