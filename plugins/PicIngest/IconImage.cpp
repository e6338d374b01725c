/*
 * Finds the largest picture in an icon or cursor by walking the directory once and keeping the
 * entry with the greatest area. ReadIcon goes by an entry's own size bytes and turns to
 * EmbeddedSize only where one of them is 0. The facts are written after the walk, so a false
 * return leaves them untouched.
 */
#include "plugins/PicIngest/IconImage.h"

#include <cstring>

#include "formats/PictureSignatures.h"
#include "io/Readers.h"

namespace zan::ingest {
namespace {

// The size an embedded image's own header gives: PNG's IHDR, or a
// BITMAPINFOHEADER (height halved: it counts the mask too).
bool EmbeddedSize(ByteView file, uint32_t offset, uint32_t* width, uint32_t* height) {
    ByteView v = file;
    if (!v.Seek(file.Begin() + offset)) return false;
    // Enough for a PNG's signature (8 bytes), chunk length and type (4 each), then width at 16 and
    // height at 20.
    uint8_t head[24];
    if (!v.Read(head, sizeof head)) return false;
    if (std::memcmp(head, "\x89PNG\r\n\x1A\n", 8) == 0 && std::memcmp(head + 12, "IHDR", 4) == 0) {
        *width = LoadBE32(head + 16);
        *height = LoadBE32(head + 20);
    } else if (LoadLE32(head) == 40) {
        *width = LoadLE32(head + 4);
        *height = LoadLE32(head + 8) / 2;
    } else {
        return false;
    }
    return *width != 0 && *height != 0 && *width <= 0x7FFFFFFF && *height <= 0x7FFFFFFF;
}

}  // namespace

bool ReadIcon(ByteView file, PictureFacts* facts) {
    const PictureSignature signature = IdentifyPicture(file);
    if (signature != PictureSignature::Icon && signature != PictureSignature::Cursor) return false;
    ByteView v = file;
    v.Seek(file.Begin() + 4);
    const uint16_t count = v.LE16();
    uint32_t bestWidth = 0, bestHeight = 0, headerReads = 0;
    for (uint32_t i = 0; i < count && i < kMaxIconEntries; ++i) {
        uint8_t entry[16];
        if (!v.Read(entry, sizeof entry)) break;
        uint32_t width = entry[0] == 0 ? 256 : entry[0];
        uint32_t height = entry[1] == 0 ? 256 : entry[1];
        // Past the cap, or when the header gives no usable size, 256 stands for a 0 byte.
        if ((entry[0] == 0 || entry[1] == 0) && headerReads < kMaxIconHeaderReads) {
            ++headerReads;
            uint32_t w = 0, h = 0;
            if (EmbeddedSize(file, LoadLE32(entry + 12), &w, &h)) {
                width = w;
                height = h;
            }
        }
        // The product is taken in 64 bits because embedded sizes can reach 0x7FFFFFFF a side.
        // Among equal areas the first entry stays.
        if (uint64_t{width} * height > uint64_t{bestWidth} * bestHeight) {
            bestWidth = width;
            bestHeight = height;
        }
    }
    // Both sides of an entry are at least 1 here, so 0 means that no entry could be read.
    if (bestWidth == 0) return false;
    facts->width = bestWidth;
    facts->height = bestHeight;
    facts->imageCount = count;
    facts->codec = signature == PictureSignature::Icon ? "ICO" : "CUR";
    return true;
}

}  // namespace zan::ingest
