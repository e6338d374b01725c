// Boxes of the ISO base media file format, as HEIF and AVIF pictures, the
// JPEG 2000 and JPEG XL containers and CR3 camera files use them: a
// big-endian 32-bit size that counts the whole box, a four-character type,
// a 64-bit size after the type when the size is 1, the rest of the file
// when it is 0, and for type "uuid" a 16-byte extended type.
#pragma once

#include <array>
#include <cstdint>
#include <optional>

#include "io/ByteView.h"
#include "io/Readers.h"

namespace zan {

struct IsoBox {
    uint32_t type = 0;
    // Absolute offset of the box's first byte.
    uint64_t start = 0;
    // The payload after the header, cut to the parent.
    ByteView payload;
    // The extended type of a "uuid" box (zeros otherwise).
    std::array<uint8_t, 16> userType{};
};

// The box at the parent's position, which then moves past it. None at the
// end of the parent, and for a size smaller than the box's own header (the
// walk cannot go on); a size beyond the parent is cut to the parent.
std::optional<IsoBox> NextIsoBox(ByteView& parent);

// The first box of the type among the parent's children (from its
// position), at most maxBoxes looked at; none when there is none.
std::optional<IsoBox> FindIsoBox(ByteView parent, uint32_t type, uint32_t maxBoxes = 1024);

// A full box's version and flags (one byte, three bytes) at the payload's
// position, which moves past them.
struct FullBoxHeader {
    uint8_t version = 0;
    uint32_t flags = 0;
};
FullBoxHeader ReadFullBoxHeader(ByteView& payload);

}  // namespace zan
