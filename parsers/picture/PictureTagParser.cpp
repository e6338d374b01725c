#include "parsers/picture/PictureTagParser.h"

#include "io/ByteView.h"
#include "io/Readers.h"

namespace zan {

PictureTagParser::PictureTagParser(SourceHandle* src) : PictureParserBase(src) {
    SetBool(KeySeekable, 0);
    SetU32(KeyMediaType, 0);
}

// Header, little-endian: u32 signature 0x41504943 (bytes "CIPA"), u32
// width, u32 height, 8 bytes not used.
uint32_t PictureTagParser::LoadFile() {
    ByteView file(*source);
    uint8_t header[20];
    if (!file.Read(header, sizeof header)) return ZAN_E_FAIL;
    if (LoadLE32(header) != 0x41504943u) return ZAN_E_FAIL;
    const uint32_t w = LoadLE32(header + 4);
    const uint32_t h = LoadLE32(header + 8);
    if (w == 0 || h == 0) return ZAN_E_FAIL;
    width = w;
    height = h;
    mediaType = MediaAttachedPicture;
    SetU32(KeyMediaType, MediaAttachedPicture);
    SetU16(KeyWidth, static_cast<uint16_t>(w));
    SetU16(KeyHeight, static_cast<uint16_t>(h));
    return ZAN_OK;
}

}  // namespace zan
