/*
 * Finds the picture size and the Exif facts of a CR3 file by walking its ISO boxes. Both readers
 * start from the payload of the movie box: one compares the CRAW sample entries of the tracks, the
 * other reads the TIFF directories inside Canon's uuid box. The loops stop after kMaxBoxes boxes,
 * so a damaged file cannot keep them running.
 */
#include "plugins/PicIngest/Cr3Image.h"

#include <cstring>

#include "formats/ExifReader.h"
#include "formats/IsoBox.h"

namespace zan::ingest {
namespace {

constexpr uint8_t kCanonUuid[16] = {0x85, 0xC0, 0xB6, 0x87, 0x82, 0x0F, 0x11, 0xE0,
                                    0x81, 0x11, 0xF4, 0xCE, 0x46, 0x2B, 0x6A, 0x48};
constexpr uint32_t kMaxBoxes = 256;

std::optional<ByteView> Movie(ByteView file) {
    ByteView top = file;
    // The view passed in may stand anywhere; the search has to start at the first box.
    top.Seek(file.Begin());
    const std::optional<IsoBox> moov = FindIsoBox(top, FourCC("moov"), kMaxBoxes);
    if (!moov) return std::nullopt;
    return moov->payload;
}

// The box of the path below parent (each level the first of its type).
std::optional<ByteView> Descend(ByteView parent, std::initializer_list<uint32_t> path) {
    // Starts at parent itself, so an empty path would return it unchanged.
    std::optional<ByteView> at = parent;
    for (uint32_t type : path) {
        const std::optional<IsoBox> box = FindIsoBox(*at, type, kMaxBoxes);
        if (!box) return std::nullopt;
        at = box->payload;
    }
    return at;
}

}  // namespace

bool ReadCr3Size(ByteView file, PictureSize* size) {
    const std::optional<ByteView> moov = Movie(file);
    if (!moov) return false;
    // NextIsoBox advances the view it is given, so the walk uses a copy.
    ByteView tracks = *moov;
    PictureSize best;
    for (uint32_t i = 0; i < kMaxBoxes; ++i) {
        const std::optional<IsoBox> trak = NextIsoBox(tracks);
        if (!trak) break;
        if (trak->type != FourCC("trak")) continue;
        std::optional<ByteView> stsd = Descend(trak->payload, {FourCC("mdia"), FourCC("minf"), FourCC("stbl"), FourCC("stsd")});
        // A track without this path, or with another kind of entry, is skipped and does not fail
        // the file.
        if (!stsd) continue;
        stsd->Skip(8);  // version, flags, entry count
        const std::optional<IsoBox> entry = NextIsoBox(*stsd);
        if (!entry || entry->type != FourCC("CRAW")) continue;
        ByteView v = entry->payload;
        v.Skip(24);
        const uint16_t w = v.BE16();
        const uint16_t h = v.BE16();
        // The product is taken in 64 bits because two 16-bit values would multiply as int, which
        // 65535 by 65535 overflows. An entry cut short is ignored, and of two equal areas the
        // first stays.
        if (!v.RanOut() && uint64_t{w} * h > uint64_t{best.width} * best.height) {
            best.width = w;
            best.height = h;
        }
    }
    // Reached with zeros when no track had a usable CRAW entry; the caller's size is then left
    // alone.
    if (best.width == 0 || best.height == 0) return false;
    *size = best;
    return true;
}

void ReadCr3Exif(ByteView file, ExifFacts* exif) {
    const std::optional<ByteView> moov = Movie(file);
    if (!moov) return;
    ByteView boxes = *moov;
    for (uint32_t i = 0; i < kMaxBoxes; ++i) {
        const std::optional<IsoBox> box = NextIsoBox(boxes);
        if (!box) break;
        if (box->type != FourCC("uuid") || std::memcmp(box->userType.data(), kCanonUuid, 16) != 0) continue;
        ByteView inner = box->payload;
        for (uint32_t j = 0; j < kMaxBoxes; ++j) {
            const std::optional<IsoBox> cmt = NextIsoBox(inner);
            if (!cmt) break;
            // The three directories fill the same facts, and one that is absent adds nothing.
            if (cmt->type == FourCC("CMT1")) ReadExifDirectory(cmt->payload, ExifDirectory::Ifd0, exif);
            if (cmt->type == FourCC("CMT2")) ReadExifDirectory(cmt->payload, ExifDirectory::Exif, exif);
            if (cmt->type == FourCC("CMT4")) ReadExifDirectory(cmt->payload, ExifDirectory::Gps, exif);
        }
        // Only the first uuid box of this type is read.
        return;
    }
}

}  // namespace zan::ingest
