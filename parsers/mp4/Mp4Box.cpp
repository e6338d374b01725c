/*
 * Reads a box header at the source's position; when 8 bytes cannot be read, only start is updated.
 */
#include "parsers/mp4/Mp4Box.h"

#include "io/Readers.h"

namespace zan {

bool ReadBoxHeader(SourceHandle& src, BoxHeader* out) {
    uint8_t bytes[8];
    out->start = src.position;
    if (!src.ReadExact(bytes, 8)) return false;
    out->size = LoadBE32(bytes);
    out->type = LoadBE32(bytes + 4);
    return true;
}

}  // namespace zan
