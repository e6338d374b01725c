/*
 * Checks the signature and version of an IVF file and reads its fixed little-endian fields.
 * ReadIvfHeader makes the check itself, so that all its loads stay within the first 32 bytes.
 */
#include "parsers/elementary/IvfHeader.h"

#include "io/Readers.h"

namespace zan::elementary {

bool IsIvf(std::span<const uint8_t> head) {
    return head.size() >= kIvfHeaderSize && head[0] == 'D' && head[1] == 'K' && head[2] == 'I' && head[3] == 'F' &&
           LoadLE16(head.data() + 4) == 0;
}

std::optional<IvfHeader> ReadIvfHeader(std::span<const uint8_t> head) {
    if (!IsIvf(head)) return std::nullopt;
    const uint8_t* p = head.data();
    IvfHeader h;
    h.headerSize = LoadLE16(p + 6);
    // Frames are looked for at this offset, so a smaller value would place them inside the header.
    if (h.headerSize < kIvfHeaderSize) return std::nullopt;
    h.fourcc = LoadLE32(p + 8);
    h.width = LoadLE16(p + 12);
    h.height = LoadLE16(p + 14);
    h.rate = LoadLE32(p + 16);
    h.scale = LoadLE32(p + 20);
    h.frameCount = LoadLE32(p + 24);
    return h;
}

}  // namespace zan::elementary
