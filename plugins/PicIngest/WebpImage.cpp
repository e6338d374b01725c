/*
 * Reads a WebP picture's size, alpha, animation and Exif facts by walking its RIFF chunks. An
 * extended header, when it comes first, settles the size and flags; otherwise the first lossy or
 * lossless bitstream chunk does. The walk stops as soon as nothing more is to be learned, and goes
 * on for animations to count their frames. The facts are filled in along the way, so on failure
 * they may be partly set and the caller must discard them.
 */
#include "plugins/PicIngest/WebpImage.h"

#include "formats/ExifReader.h"
#include "io/Readers.h"

namespace zan::ingest {
namespace {

constexpr uint8_t kAnimationFlag = 0x02;
constexpr uint8_t kExifFlag = 0x08;
constexpr uint8_t kAlphaFlag = 0x10;

// Lets the chunk walk stop at bytes that cannot be a chunk name, such as zero padding.
bool PrintableId(uint32_t id) {
    for (int shift = 0; shift < 32; shift += 8) {
        const uint8_t c = static_cast<uint8_t>(id >> shift);
        if (c < 0x20 || c > 0x7E) return false;
    }
    return true;
}

// A lossy key frame: frame tag (bit 0 clear for a key frame), start code,
// then width and height in their low 14 bits.
bool ReadVp8(ByteView v, PictureFacts* facts) {
    const uint32_t tag = v.LE24();
    const uint32_t start = v.BE24();
    const uint16_t w = v.LE16();
    const uint16_t h = v.LE16();
    if (v.RanOut() || (tag & 1) != 0 || start != 0x9D012A) return false;
    // The top two bits of each field hold a scaling hint, not size: 0x4280 masks to 640.
    facts->width = w & 0x3FFF;
    facts->height = h & 0x3FFF;
    return true;
}

bool ReadVp8l(ByteView v, PictureFacts* facts) {
    const uint8_t signature = v.U8();
    const uint32_t bits = v.LE32();
    if (v.RanOut() || signature != 0x2F || (bits >> 29) != 0) return false;
    // Bits 0 to 13 hold width - 1, bits 14 to 27 height - 1, bit 28 the alpha hint; a stored 799
    // means 800.
    facts->width = (bits & 0x3FFF) + 1;
    facts->height = ((bits >> 14) & 0x3FFF) + 1;
    facts->alpha = ((bits >> 28) & 1) != 0;
    return true;
}

}  // namespace

bool ReadWebp(ByteView file, PictureFacts* facts) {
    ByteView v = file;
    v.Seek(file.Begin());
    if (v.BE32() != FourCC("RIFF")) return false;
    const uint32_t riffSize = v.LE32();
    if (v.BE32() != FourCC("WEBP") || v.RanOut()) return false;
    // The form's own size bounds the chunks (a file may have bytes after it).
    ByteView form = v.Child(riffSize >= 4 ? riffSize - 4 : 0);
    facts->codec = "WEBP";
    bool extended = false, sized = false, counted = true;
    uint8_t flags = 0;
    uint32_t frames = 0;
    for (uint32_t i = 0;; ++i) {
        if (i == kMaxWebpChunks) {
            // The count is known only when no chunk is left unread.
            counted = form.Left() < 8;
            break;
        }
        const uint32_t id = form.BE32();
        const uint32_t size = form.LE32();
        if (form.RanOut() || !PrintableId(id)) break;
        ByteView payload = form.Take(size);
        // Chunks are padded to even length: a 5-byte payload takes up 6 bytes.
        form.Skip(size & 1);
        if (id == FourCC("VP8X") && i == 0) {
            flags = payload.U8();
            payload.Skip(3);
            const uint32_t w = payload.LE24() + 1;
            const uint32_t h = payload.LE24() + 1;
            if (payload.RanOut()) return false;
            extended = sized = true;
            facts->width = w;
            facts->height = h;
            facts->alpha = (flags & kAlphaFlag) != 0;
            facts->animated = (flags & kAnimationFlag) != 0;
            // A still picture without Exif data says all there is in VP8X.
            if (!facts->animated && (flags & kExifFlag) == 0) break;
        } else if (id == FourCC("VP8 ") && !sized) {
            if (!ReadVp8(payload, facts)) return false;
            sized = true;
            if (!extended) break;
        } else if (id == FourCC("VP8L") && !sized) {
            if (!ReadVp8l(payload, facts)) return false;
            sized = true;
            if (!extended) break;
        } else if (id == FourCC("ANMF")) {
            ++frames;
        } else if (id == FourCC("EXIF")) {
            ReadExifFacts(SkipExifPrefix(payload), &facts->exif);
            // Exif is the last fact wanted of a still picture; an animation may have frames yet to
            // count.
            if (!facts->animated) break;
        }
    }
    // The masked lossy sizes can be 0, so the size is tested here for every path.
    if (!sized || facts->width == 0 || facts->height == 0) return false;
    if (facts->animated && counted) facts->frameCount = frames;
    return true;
}

}  // namespace zan::ingest
