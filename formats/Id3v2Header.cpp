#include "formats/Id3v2Header.h"

namespace zan {

void WriteSyncsafe28(uint8_t* p, uint32_t value) {
    p[0] = static_cast<uint8_t>((value >> 21) & 0x7F);
    p[1] = static_cast<uint8_t>((value >> 14) & 0x7F);
    p[2] = static_cast<uint8_t>((value >> 7) & 0x7F);
    p[3] = static_cast<uint8_t>(value & 0x7F);
}

std::optional<Id3v2Header> ParseId3v2Header(const uint8_t* b) {
    if (b[0] != 'I' || b[1] != 'D' || b[2] != '3') return std::nullopt;
    Id3v2Header h;
    h.major = b[3];
    h.revision = b[4];
    h.flags = b[5];
    h.bodySize = ReadSyncsafe28(b + 6);
    h.syncsafeSize = ((b[6] | b[7] | b[8] | b[9]) & 0x80) == 0;
    return h;
}

}  // namespace zan
