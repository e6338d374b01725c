#include "plugins/PicIngest/PictureHeaders.h"

#include <cstdlib>
#include <cstring>
#include <vector>

#include "formats/JpegMarkers.h"
#include "formats/TiffStructure.h"

namespace zan::ingest {
namespace {

ByteView At(ByteView file, uint64_t offset) {
    file.Seek(file.Begin() + offset);
    return file;
}

bool StartsWith(ByteView file, const char* signature, size_t n) {
    uint8_t bytes[16];
    if (n > sizeof bytes || !At(file, 0).Read(bytes, n)) return false;
    return std::memcmp(bytes, signature, n) == 0;
}

bool Set(PictureSize* size, uint64_t width, uint64_t height) {
    if (width == 0 || height == 0 || width > UINT32_MAX || height > UINT32_MAX) return false;
    size->width = static_cast<uint32_t>(width);
    size->height = static_cast<uint32_t>(height);
    return true;
}

// IFDs followed along the next-IFD chain when IFD0 has no size.
constexpr int kMaxIfds = 16;

}  // namespace

bool ReadJpegSize(ByteView file, PictureSize* size) {
    uint32_t w = 0, h = 0;
    return FindJpegFrameSize(file, &w, &h) && Set(size, w, h);
}

// Signature, then the first chunk, which must be IHDR: length 13, type,
// width and height (big-endian). Images from some phone tools put a CgBI
// chunk first.
bool ReadPngSize(ByteView file, PictureSize* size) {
    if (!StartsWith(file, "\x89PNG\r\n\x1A\n", 8)) return false;
    ByteView v = At(file, 8);
    for (int chunk = 0; chunk < 2; ++chunk) {
        const uint32_t length = v.BE32();
        const uint32_t type = v.BE32();
        if (v.RanOut()) return false;
        if (type == 0x49484452u) {  // IHDR
            if (length < 8) return false;
            const uint32_t w = v.BE32();
            const uint32_t h = v.BE32();
            return !v.RanOut() && w <= 0x7FFFFFFFu && h <= 0x7FFFFFFFu && Set(size, w, h);
        }
        if (type != 0x43674249u || length > 64) return false;  // CgBI
        v.Skip(uint64_t{length} + 4);  // payload and CRC
    }
    return false;
}

// Chunks looked at before the image data: ancillary chunks are few.
constexpr int kMaxPngChunks = 64;

// Chunk after chunk (length, type, payload, CRC) from the one after the
// signature, up to IDAT: the image data, whose chunks may run to the end
// of a large file, is not walked.
std::optional<ByteView> FindPngExif(ByteView file) {
    if (!StartsWith(file, "\x89PNG\r\n\x1A\n", 8)) return std::nullopt;
    ByteView v = At(file, 8);
    for (int i = 0; i < kMaxPngChunks && !v.AtEnd(); ++i) {
        const uint32_t length = v.BE32();
        const uint32_t type = v.BE32();
        if (v.RanOut() || type == 0x49444154u || type == 0x49454E44u) break;  // IDAT, IEND
        ByteView payload = v.Take(length);
        if (type == 0x65584966u) return payload;  // eXIf
        v.Skip(4);  // CRC
    }
    return std::nullopt;
}

// "GIF87a" or "GIF89a", then the logical screen width and height (LE16).
bool ReadGifSize(ByteView file, PictureSize* size) {
    if (!StartsWith(file, "GIF87a", 6) && !StartsWith(file, "GIF89a", 6)) return false;
    ByteView v = At(file, 6);
    const uint16_t w = v.LE16();
    const uint16_t h = v.LE16();
    return !v.RanOut() && Set(size, w, h);
}

// "BM", the 14-byte file header, then the bitmap header whose size comes
// first: 12 bytes (OS/2 1.x, 16-bit width and height) or 16 to 124 bytes
// (32-bit signed width and height; a negative height is a top-down bitmap).
bool ReadBmpSize(ByteView file, PictureSize* size) {
    if (!StartsWith(file, "BM", 2)) return false;
    ByteView v = At(file, 14);
    const uint32_t headerSize = v.LE32();
    if (headerSize == 12) {
        const uint16_t w = v.LE16();
        const uint16_t h = v.LE16();
        return !v.RanOut() && Set(size, w, h);
    }
    if (headerSize < 16 || headerSize > 124) return false;
    const int32_t w = v.SLE32();
    const int32_t h = v.SLE32();
    if (v.RanOut() || w <= 0 || h == INT32_MIN) return false;
    return Set(size, static_cast<uint32_t>(w), static_cast<uint32_t>(h < 0 ? -h : h));
}

// ImageWidth (256) and ImageLength (257) of IFD0, or of the first IFD along
// the chain that has them.
bool ReadTiffSize(ByteView file, PictureSize* size) {
    TiffStructure tiff(At(file, 0));
    if (!tiff.ReadHeader()) return false;
    std::vector<TiffEntry> entries;
    std::vector<uint64_t> visited;
    uint64_t offset = tiff.FirstIfd();
    for (int i = 0; i < kMaxIfds && offset != 0; ++i) {
        for (uint64_t seen : visited) {
            if (seen == offset) return false;  // the chain loops
        }
        visited.push_back(offset);
        uint64_t next = 0;
        if (!tiff.ReadIfd(offset, &entries, &next)) return false;
        const TiffEntry* w = tiff.Find(entries, 256);
        const TiffEntry* h = tiff.Find(entries, 257);
        uint64_t width = 0, height = 0;
        if (w != nullptr && h != nullptr && tiff.FirstUnsigned(*w, &width) && tiff.FirstUnsigned(*h, &height)) {
            return Set(size, width, height);
        }
        offset = next;
    }
    return false;
}

// "8BPS", version 1 (PSD) or 2 (PSB), 6 reserved bytes, channel count,
// then height and width (big-endian u32).
bool ReadPsdSize(ByteView file, PictureSize* size) {
    if (!StartsWith(file, "8BPS", 4)) return false;
    ByteView v = At(file, 4);
    const uint16_t version = v.BE16();
    v.Skip(6);
    const uint16_t channels = v.BE16();
    const uint32_t h = v.BE32();
    const uint32_t w = v.BE32();
    if (v.RanOut() || (version != 1 && version != 2) || channels == 0 || channels > 56) return false;
    return Set(size, w, h);
}

// 18-byte header without a signature: ID length, colour-map type (0, 1),
// image type, colour-map fields (5 bytes), x and y origin, width,
// height (LE16), pixel depth, descriptor. The fields that have few valid
// values are checked.
bool ReadTgaSize(ByteView file, PictureSize* size) {
    ByteView v = At(file, 0);
    uint8_t h[18];
    if (!v.Read(h, sizeof h)) return false;
    const uint8_t mapType = h[1], imageType = h[2], depth = h[16];
    const bool knownType = imageType == 1 || imageType == 2 || imageType == 3 || imageType == 9 ||
                           imageType == 10 || imageType == 11 || imageType == 32 || imageType == 33;
    const bool knownDepth = depth == 8 || depth == 15 || depth == 16 || depth == 24 || depth == 32;
    if (mapType > 1 || !knownType || !knownDepth) return false;
    return Set(size, h[12] | (h[13] << 8), h[14] | (h[15] << 8));
}

// Manufacturer 0x0A, version, encoding, bits per pixel, then the window
// xmin, ymin, xmax, ymax (LE16, inclusive).
bool ReadPcxSize(ByteView file, PictureSize* size) {
    ByteView v = At(file, 0);
    const uint8_t maker = v.U8(), version = v.U8(), encoding = v.U8(), bits = v.U8();
    const uint16_t xmin = v.LE16(), ymin = v.LE16(), xmax = v.LE16(), ymax = v.LE16();
    if (v.RanOut() || maker != 0x0A || version > 5 || version == 1 || encoding > 1) return false;
    if (bits != 1 && bits != 2 && bits != 4 && bits != 8) return false;
    if (xmax < xmin || ymax < ymin) return false;
    return Set(size, uint32_t{xmax} - xmin + 1, uint32_t{ymax} - ymin + 1);
}

// The placeable header in front of a Windows metafile: key 9AC6CDD7,
// handle, bounding box left, top, right, bottom (signed 16-bit, in
// metafile units), units per inch, reserved, checksum. The size is given
// as pixels at 96 dots per inch, the screen resolution the format assumes.
// A metafile without this header states no size.
bool ReadWmfSize(ByteView file, PictureSize* size) {
    ByteView v = At(file, 0);
    const uint32_t key = v.LE32();
    v.Skip(2);
    const int16_t left = v.SLE16(), top = v.SLE16(), right = v.SLE16(), bottom = v.SLE16();
    const uint16_t inch = v.LE16();
    if (v.RanOut() || key != 0x9AC6CDD7u || inch == 0) return false;
    const auto pixels = [inch](int extent) { return (static_cast<uint64_t>(std::abs(extent)) * 96 + inch / 2) / inch; };
    return Set(size, pixels(right - left), pixels(bottom - top));
}

// The EMR_HEADER record: type 1, size, the bounds rectangle in device
// pixels (inclusive), the frame in 0.01 mm, and the signature " EMF" at
// offset 40.
bool ReadEmfSize(ByteView file, PictureSize* size) {
    ByteView v = At(file, 0);
    const uint32_t type = v.LE32();
    const uint32_t recordSize = v.LE32();
    const int32_t left = v.SLE32(), top = v.SLE32(), right = v.SLE32(), bottom = v.SLE32();
    v.Skip(16);
    const uint32_t signature = v.LE32();
    if (v.RanOut() || type != 1 || recordSize < 88 || signature != 0x464D4520u) return false;
    if (right < left || bottom < top) return false;
    return Set(size, static_cast<uint64_t>(int64_t{right} - left + 1), static_cast<uint64_t>(int64_t{bottom} - top + 1));
}

// A Photo CD image pack: "PCD_IPI" at 0x800; every pack holds the same
// fixed resolutions, of which the Base image (768 x 512) is the one
// reported. The low two bits of the byte at 0xE02 give the rotation; an
// odd value stands the picture upright (512 x 768).
bool ReadPcdSize(ByteView file, PictureSize* size) {
    ByteView v = At(file, 0x800);
    uint8_t signature[7];
    if (!v.Read(signature, sizeof signature) || std::memcmp(signature, "PCD_IPI", 7) != 0) return false;
    ByteView attributes = At(file, 0xE02);
    const uint8_t rotation = attributes.U8() & 3;
    if (attributes.RanOut()) return false;
    return (rotation & 1) ? Set(size, 512, 768) : Set(size, 768, 512);
}

}  // namespace zan::ingest
