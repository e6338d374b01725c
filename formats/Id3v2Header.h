// The ID3v2 tag header, 10 bytes at the start of a tag: "ID3", the major
// version (2, 3 or 4), the revision, the flags, and the size of the body
// that follows (the header excluded) as a 28-bit syncsafe integer: four
// bytes of 7 bits each, most significant first, the top bit of every byte
// clear so that the size can never look like an MPEG audio sync word.
//
// Flags: 0x80 unsynchronisation, 0x40 extended header (v2.3, v2.4; v2.2
// used the bit for a compression that was never defined), 0x10 footer
// present (v2.4: a copy of the header after the body).
#pragma once

#include <cstdint>
#include <optional>

namespace zan {

struct Id3v2Header {
    static constexpr uint32_t kSize = 10;
    static constexpr uint8_t kUnsynchronised = 0x80;
    static constexpr uint8_t kExtendedHeader = 0x40;
    static constexpr uint8_t kFooter = 0x10;

    uint8_t major = 0;
    uint8_t revision = 0;
    uint8_t flags = 0;
    uint32_t bodySize = 0;
    // All four size bytes had their top bit clear.
    bool syncsafeSize = true;

    // A version this format knows (2 to 4, revision below 0xFF) with a
    // syncsafe size: what a tag reader that must not guess accepts.
    bool WellFormed() const { return major >= 2 && major <= 4 && revision != 0xFF && syncsafeSize; }
};

// The 7-bit groups of 4 bytes, most significant first.
constexpr uint32_t ReadSyncsafe28(const uint8_t* p) {
    return (static_cast<uint32_t>(p[0] & 0x7F) << 21) | (static_cast<uint32_t>(p[1] & 0x7F) << 14) |
           (static_cast<uint32_t>(p[2] & 0x7F) << 7) | (p[3] & 0x7Fu);
}

// The low 28 bits of value as 4 syncsafe bytes at p.
void WriteSyncsafe28(uint8_t* p, uint32_t value);

// Decodes the 10 bytes at b; nullopt when they do not begin with "ID3".
// Any version and size is decoded; WellFormed() tells whether it is sound.
std::optional<Id3v2Header> ParseId3v2Header(const uint8_t* b);

}  // namespace zan
