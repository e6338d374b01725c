#include "io/ByteView.h"
#include "io/Readers.h"
#include "parsers/picture/PictureTagParser.h"

namespace zan {

// 20-byte header: the value 0x41504943 little-endian ("CIPA" in file
// order), then nonzero width and height.
MediaTypeCode DetectPictureTag(SourceHandle& src, const char16_t*) {
    ByteView file(src);
    uint8_t header[20];
    if (!file.Read(header, sizeof header)) return 0;
    if (LoadLE32(header) != 0x41504943u) return 0;
    return LoadLE32(header + 4) != 0 && LoadLE32(header + 8) != 0 ? MediaAttachedPicture : 0;
}

}  // namespace zan
