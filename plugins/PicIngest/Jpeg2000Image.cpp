/*
 * Takes a JPEG 2000 picture's size from its headers, without decoding. ReadJpeg2000 chooses by
 * signature: a bare codestream goes straight to ReadSiz, a box file to ReadBoxFile, which walks
 * the top-level boxes and prefers the size in jp2h to the one in the codestream. Facts are filled
 * in along the way, so codec and Exif may be set even when the result is false.
 */
#include "plugins/PicIngest/Jpeg2000Image.h"

#include <cstring>

#include "formats/ExifReader.h"
#include "formats/IsoBox.h"
#include "formats/PictureSignatures.h"

namespace zan::ingest {
namespace {

constexpr uint32_t kMaxBoxes = 1024;
constexpr uint8_t kExifUuid[16] = {'J', 'p', 'g', 'T', 'i', 'f', 'f', 'E', 'x', 'i', 'f', '-', '>', 'J', 'P', '2'};

// The codestream's SIZ segment, right after SOC.
bool ReadSiz(ByteView v, uint32_t* width, uint32_t* height) {
    if (v.BE16() != 0xFF4F || v.BE16() != 0xFF51) return false;
    v.Skip(4);  // Lsiz, Rsiz
    const uint32_t xsiz = v.BE32(), ysiz = v.BE32(), xosiz = v.BE32(), yosiz = v.BE32();
    // Checked before the subtraction, which would wrap if the offset were the larger. A grid 1000
    // wide with an offset of 200 gives a width of 800.
    if (v.RanOut() || xsiz <= xosiz || ysiz <= yosiz) return false;
    *width = xsiz - xosiz;
    *height = ysiz - yosiz;
    return true;
}

// ihdr: height, width (32 bits each), components, bits per component ...
bool ReadImageHeader(ByteView jp2h, uint32_t* width, uint32_t* height) {
    const std::optional<IsoBox> ihdr = FindIsoBox(jp2h, FourCC("ihdr"), kMaxBoxes);
    if (!ihdr) return false;
    ByteView v = ihdr->payload;
    *height = v.BE32();
    *width = v.BE32();
    return !v.RanOut() && *width != 0 && *height != 0;
}

bool ReadBoxFile(ByteView file, PictureFacts* facts) {
    ByteView top = file;
    top.Seek(file.Begin());
    bool sized = false;
    uint32_t brand = 0;
    for (uint32_t i = 0; i < kMaxBoxes; ++i) {
        std::optional<IsoBox> box = NextIsoBox(top);
        if (!box) break;
        ByteView payload = box->payload;
        if (box->type == FourCC("ftyp")) {
            brand = payload.BE32();
        } else if (box->type == FourCC("jp2h") && !sized) {
            // A jp2h without a usable ihdr leaves sized false, so a later jp2h or the codestream
            // can still supply the size.
            sized = ReadImageHeader(payload, &facts->width, &facts->height);
        } else if (box->type == FourCC("jp2c")) {
            if (!sized) sized = ReadSiz(payload, &facts->width, &facts->height);
            // Exif boxes are written before or after the codestream.
        } else if (box->type == FourCC("uuid") && std::memcmp(box->userType.data(), kExifUuid, 16) == 0) {
            ReadExifFacts(SkipExifPrefix(payload), &facts->exif);
        }
    }
    // Decided after the walk; a file with another brand, or with no ftyp box, counts as JP2.
    facts->codec = brand == FourCC("jpx ") ? "JPX" : "JP2";
    return sized;
}

}  // namespace

bool ReadJpeg2000(ByteView file, PictureFacts* facts) {
    switch (IdentifyPicture(file)) {
        case PictureSignature::J2kCodestream: {
            ByteView v = file;
            v.Seek(file.Begin());
            facts->codec = "J2K";
            return ReadSiz(v, &facts->width, &facts->height);
        }
        case PictureSignature::Jp2: return ReadBoxFile(file, facts);
        default: return false;
    }
}

}  // namespace zan::ingest
