#include "formats/PictureSignatures.h"

#include <cstring>

#include "io/Readers.h"

namespace zan {
namespace {

// The brands that make an ISO box file a HEIF picture: the image and
// sequence brands of HEIF itself and of HEVC, AVC and JPEG coded HEIF.
constexpr uint32_t kHeifBrands[] = {FourCC("mif1"), FourCC("msf1"), FourCC("mif2"), FourCC("heic"), FourCC("heix"),
                                    FourCC("heim"), FourCC("heis"), FourCC("hevc"), FourCC("hevx"), FourCC("hevm"),
                                    FourCC("hevs"), FourCC("avci"), FourCC("avcs"), FourCC("jpeg")};
constexpr uint32_t kAvifBrands[] = {FourCC("avif"), FourCC("avis")};

// Longest ftyp box looked at: a few dozen brands.
constexpr uint32_t kMaxFtyp = 256;

template <size_t N>
bool OneOf(uint32_t brand, const uint32_t (&set)[N]) {
    for (uint32_t b : set) {
        if (b == brand) return true;
    }
    return false;
}

// ftyp: major brand, minor version, compatible brands to the box's end.
PictureSignature FromBrands(ByteView file) {
    file.Seek(file.Begin());
    const uint32_t size = file.BE32();
    if (file.BE32() != FourCC("ftyp") || size < 16 || size > kMaxFtyp || file.RanOut()) return PictureSignature::None;
    const uint32_t major = file.BE32();
    file.Skip(4);
    if (major == FourCC("crx ")) return PictureSignature::Cr3;
    bool heif = OneOf(major, kHeifBrands);
    bool avif = OneOf(major, kAvifBrands);
    for (uint32_t at = 16; at + 4 <= size && !file.RanOut(); at += 4) {
        const uint32_t brand = file.BE32();
        if (file.RanOut()) break;
        heif = heif || OneOf(brand, kHeifBrands);
        avif = avif || OneOf(brand, kAvifBrands);
    }
    if (avif) return PictureSignature::Avif;
    return heif ? PictureSignature::Heif : PictureSignature::None;
}

// ICONDIR: reserved 0, type (1 icon, 2 cursor), entry count; 16-byte
// entries whose last two fields are the image's size and offset. The
// first entry's image must lie inside the file, after the directory, and
// begin with a PNG signature or a BITMAPINFOHEADER (whose size is 40).
PictureSignature FromIconDirectory(ByteView file) {
    file.Seek(file.Begin());
    const uint16_t reserved = file.LE16();
    const uint16_t type = file.LE16();
    const uint16_t count = file.LE16();
    file.Skip(8);  // width, height, colours, reserved, planes or hot spot
    const uint32_t size = file.LE32();
    const uint32_t offset = file.LE32();
    if (file.RanOut() || reserved != 0 || (type != 1 && type != 2) || count == 0) return PictureSignature::None;
    const uint64_t directoryEnd = 6 + 16ull * count;
    if (size < 8 || offset < directoryEnd || uint64_t{offset} + size > file.Size()) return PictureSignature::None;
    ByteView image = file;
    image.Seek(file.Begin() + offset);
    uint8_t head[8];
    if (!image.Read(head, sizeof head)) return PictureSignature::None;
    const bool png = std::memcmp(head, "\x89PNG\r\n\x1A\n", 8) == 0;
    const bool bitmap = LoadLE32(head) == 40;
    if (!png && !bitmap) return PictureSignature::None;
    return type == 1 ? PictureSignature::Icon : PictureSignature::Cursor;
}

}  // namespace

PictureSignature IdentifyPicture(ByteView file) {
    ByteView v = file;
    v.Seek(v.Begin());
    uint8_t head[16] = {};
    const size_t n = v.ReadSome(head, sizeof head);
    if (n >= 2 && head[0] == 0xFF && head[1] == 0x0A) return PictureSignature::JxlCodestream;
    if (n >= 4 && head[0] == 0xFF && head[1] == 0x4F && head[2] == 0xFF && head[3] == 0x51) {
        return PictureSignature::J2kCodestream;
    }
    if (n >= 12 && std::memcmp(head, "\0\0\0\x0CJXL \r\n\x87\n", 12) == 0) return PictureSignature::JxlContainer;
    if (n >= 12 && std::memcmp(head, "\0\0\0\x0CjP  \r\n\x87\n", 12) == 0) return PictureSignature::Jp2;
    if (n >= 12 && std::memcmp(head, "RIFF", 4) == 0 && std::memcmp(head + 8, "WEBP", 4) == 0) {
        return PictureSignature::Webp;
    }
    if (n >= 8 && std::memcmp(head + 4, "ftyp", 4) == 0) return FromBrands(file);
    if (n >= 6 && head[0] == 0 && head[1] == 0 && (head[2] == 1 || head[2] == 2) && head[3] == 0) {
        return FromIconDirectory(file);
    }
    return PictureSignature::None;
}

}  // namespace zan
