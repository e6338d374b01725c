// The AV1 sequence header OBU (AV1 Bitstream & Decoding Process, section 5.5),
// read as far as its color_config(): the profile, the largest frame size,
// the bit depth, monochrome and chroma subsampling, the colour description
// and range. In the low-overhead form of IVF and of bare .obu files every
// OBU starts with a header byte (forbidden bit, four bits of type: 1 the
// sequence header, 2 a temporal delimiter; extension flag; has_size_field)
// and, when has_size_field is set, a leb128 size.
#pragma once

#include <cstdint>
#include <optional>
#include <span>

namespace zan {

struct Av1SequenceHeader {
    uint32_t profile = 0;  // seq_profile: 0 Main, 1 High, 2 Professional
    uint32_t maxWidth = 0;
    uint32_t maxHeight = 0;
    uint32_t bitDepth = 8;
    bool monochrome = false;
    uint32_t subsamplingX = 1;
    uint32_t subsamplingY = 1;
    bool colourPresent = false;
    uint32_t colourPrimaries = 2;
    uint32_t transfer = 2;
    uint32_t matrix = 2;
    bool fullRange = false;
};

// The sequence header among the OBUs at the start of the bytes (after a
// temporal delimiter, for example); empty when none is there or it is cut
// short or out of range before its colour configuration.
std::optional<Av1SequenceHeader> FindAv1SequenceHeader(std::span<const uint8_t> obus);

}  // namespace zan
