/*
 * Takes picture sizes, and for one format the embedded JPEG, straight from the bytes of camera raw
 * files. For TIFF-based files a walk along the IFD chain hands directories to one collector, which
 * goes one level down into SubIFDs, gathers size candidates and keeps the largest by pixel count.
 * The other two functions read fixed headers at known offsets. Each entry point rewinds its own
 * copy of the view to the start and gives a result only on success.
 */
#include "plugins/PicIngest/RawHeaders.h"

#include <algorithm>
#include <cstring>
#include <vector>

#include "formats/JpegMarkers.h"
#include "formats/TiffStructure.h"

namespace zan::ingest {
namespace {

constexpr uint16_t kImageWidth = 256;
constexpr uint16_t kImageLength = 257;
constexpr uint16_t kSubIfds = 0x014A;
constexpr uint16_t kJpegOffset = 0x0201;
constexpr uint16_t kJpegLength = 0x0202;
constexpr uint16_t kCompression = 0x0103;
constexpr uint16_t kStripOffsets = 0x0111;
constexpr uint16_t kStripByteCounts = 0x0117;
// Compression 6 ("old-style JPEG"): CR2 labels its raw image so, a lossless
// JPEG (SOF3) in one strip, with no ImageWidth or ImageLength beside it.
constexpr uint64_t kOldStyleJpeg = 6;
// SOF3, the one frame type MeasureLosslessStrip takes a size from.
constexpr uint8_t kLosslessFrame = 0xC3;

// Collects candidates over a whole file: visited_ and best_ carry over from one Visit to the next,
// so a single instance must serve the entire walk. The TiffStructure is held by reference and must
// outlive it.
class LargestImage {
public:
    LargestImage(ByteView file, TiffStructure& tiff) : file_(file), tiff_(tiff) {}

    // Looks at the IFD and the SubIFDs it names; the next IFD's offset, 0
    // at the chain's end, at an IFD seen before, or once the budget of IFDs
    // is spent.
    uint64_t Visit(uint64_t offset, bool followSubIfds) {
        // SubIFDs count against the budget too: three chained IFDs with four SubIFDs each spend 15
        // of it.
        if (offset == 0 || visited_.size() >= static_cast<size_t>(kMaxRawIfds)) return 0;
        if (std::find(visited_.begin(), visited_.end(), offset) != visited_.end()) return 0;
        // Recorded before the SubIFDs are followed, so one that points back at its parent is
        // refused at once.
        visited_.push_back(offset);
        std::vector<TiffEntry> entries;
        uint64_t next = 0;
        // An unreadable IFD ends the chain, but the sizes found before it stay in best_.
        if (!tiff_.ReadIfd(offset, &entries, &next)) return 0;
        Measure(entries);
        if (followSubIfds) {
            // Passing false stops the recursion one level down; the next offset a SubIFD returns
            // is dropped.
            for (uint64_t sub : SubIfds(entries)) Visit(sub, false);
        }
        return next;
    }
    const PictureSize& Best() const { return best_; }

private:
    void Measure(const std::vector<TiffEntry>& entries) {
        uint64_t w = 0, h = 0;
        const TiffEntry* width = tiff_.Find(entries, kImageWidth);
        const TiffEntry* length = tiff_.Find(entries, kImageLength);
        // The directory's own size goes first; the strip is examined only when a size tag is
        // absent or unreadable. The JPEG below is offered in either case, so an IFD that describes
        // a thumbnail can still yield a larger preview.
        if (width != nullptr && length != nullptr && tiff_.FirstUnsigned(*width, &w) && tiff_.FirstUnsigned(*length, &h)) {
            Offer(w, h);
        } else if (IsOldStyleJpeg(entries)) {
            MeasureLosslessStrip(entries);
        }
        uint64_t at = 0, bytes = 0;
        if (Region(entries, kJpegOffset, kJpegLength, &at, &bytes)) {
            uint32_t jw = 0, jh = 0;
            if (FindJpegFrameSize(At(at, bytes), &jw, &jh)) Offer(jw, jh);
        }
    }
    bool IsOldStyleJpeg(const std::vector<TiffEntry>& entries) {
        const TiffEntry* compression = tiff_.Find(entries, kCompression);
        uint64_t value = 0;
        return compression != nullptr && tiff_.FirstUnsigned(*compression, &value) && value == kOldStyleJpeg;
    }
    // The lossless frame header counts samples per line of one component
    // and the components interleaved on a line; the stored raw image is
    // their product wide (the sensor's masked borders included).
    void MeasureLosslessStrip(const std::vector<TiffEntry>& entries) {
        uint64_t at = 0, bytes = 0;
        if (!Region(entries, kStripOffsets, kStripByteCounts, &at, &bytes)) return;
        ByteView jpeg = At(at, bytes);
        if (!StartsWithJpegSoi(jpeg)) return;
        JpegMarkerWalk walk(jpeg);
        JpegSegment segment;
        while (walk.Next(&segment)) {
            // Segments ahead of the frame header are passed over. The first frame header decides:
            // one of another type offers nothing.
            if (!IsJpegFrameMarker(segment.marker)) continue;
            if (segment.marker != kLosslessFrame) return;
            ByteView frame = walk.Payload(segment);
            frame.Skip(1);  // sample precision
            const uint16_t lines = frame.BE16();
            const uint16_t samples = frame.BE16();
            const uint8_t components = frame.U8();
            // For example, 2808 samples per line with 2 components give a width of 5616. A zero
            // from either number is refused by Offer.
            if (!frame.RanOut()) Offer(uint64_t{samples} * components, lines);
            return;
        }
    }
    // The first offset and byte count of a pair of tags, the offset inside
    // the file.
    bool Region(const std::vector<TiffEntry>& entries, uint16_t offsetTag, uint16_t countTag, uint64_t* at, uint64_t* bytes) {
        const TiffEntry* offset = tiff_.Find(entries, offsetTag);
        const TiffEntry* count = tiff_.Find(entries, countTag);
        // At seeks to this offset, so one at or past the end of the file is refused here first.
        return offset != nullptr && count != nullptr && tiff_.FirstUnsigned(*offset, at) && tiff_.FirstUnsigned(*count, bytes) &&
               *at < file_.Size();
    }
    ByteView At(uint64_t at, uint64_t bytes) const {
        ByteView v = file_;
        v.Seek(file_.Begin() + at);
        return v.Child(bytes);
    }
    std::vector<uint64_t> SubIfds(const std::vector<TiffEntry>& entries) {
        std::vector<uint64_t> out;
        const TiffEntry* e = tiff_.Find(entries, kSubIfds);
        uint64_t position = 0;
        if (e == nullptr || !tiff_.ValuePosition(*e, &position)) return out;
        const uint32_t size = tiff_.IsBigTiff() ? 8 : 4;
        // The count comes from the file; the cap keeps a huge one from driving the loop.
        const uint64_t n = std::min<uint64_t>(e->count, kMaxSubIfds);
        for (uint64_t i = 0; i < n; ++i) {
            // Each array element is recast as a one-value entry, so that FirstUnsigned does the
            // decoding. With 4-byte offsets starting at position 1000, the third is read at 1008.
            TiffEntry one = *e;
            one.count = 1;
            one.type = tiff_.IsBigTiff() ? TiffStructure::kLong8 : TiffStructure::kLong;
            one.fieldPosition = position + i * size;
            // A single value sits in the field itself: read it from there.
            uint64_t offset = 0;
            if (tiff_.FirstUnsigned(one, &offset)) out.push_back(offset);
        }
        return out;
    }
    void Offer(uint64_t w, uint64_t h) {
        if (w == 0 || h == 0 || w > UINT32_MAX || h > UINT32_MAX) return;
        // Both factors fit in 32 bits after the check above, so the 64-bit product cannot
        // overflow. Only a strictly larger area replaces the best: 6000 x 4000 beats 160 x 120,
        // while on a tie the earlier image stays.
        if (w * h > uint64_t{best_.width} * best_.height) {
            best_.width = static_cast<uint32_t>(w);
            best_.height = static_cast<uint32_t>(h);
        }
    }

    ByteView file_;
    TiffStructure& tiff_;
    std::vector<uint64_t> visited_;
    PictureSize best_;
};

}  // namespace

bool ReadLargestTiffImage(ByteView file, PictureSize* size) {
    ByteView v = file;
    v.Seek(file.Begin());
    TiffStructure tiff(v);
    if (!tiff.ReadCameraHeader()) return false;
    LargestImage largest(v, tiff);
    for (uint64_t offset = tiff.FirstIfd(); offset != 0;) offset = largest.Visit(offset, true);
    // Offer refuses zero sizes, so a width of 0 means that no candidate was accepted.
    if (largest.Best().width == 0) return false;
    *size = largest.Best();
    return true;
}

bool ReadX3fSize(ByteView file, PictureSize* size) {
    ByteView v = file;
    v.Seek(file.Begin());
    uint8_t magic[4];
    if (!v.Read(magic, 4) || std::memcmp(magic, "FOVb", 4) != 0) return false;
    const uint32_t version = v.LE32();
    v.Skip(16 + 4);  // identifier, mark bits
    const uint32_t columns = v.LE32();
    const uint32_t rows = v.LE32();
    // The major version is in the upper 16 bits: 0x00020001 gives 2 and passes. Running out is
    // tested once, after the last read and before any value is used.
    if (v.RanOut() || (version >> 16) < 2 || columns == 0 || rows == 0 || columns > 65535 || rows > 65535) return false;
    size->width = columns;
    size->height = rows;
    return true;
}

std::optional<ByteView> RafJpeg(ByteView file) {
    ByteView v = file;
    v.Seek(file.Begin());
    uint8_t magic[16];
    if (!v.Read(magic, 16) || std::memcmp(magic, "FUJIFILMCCD-RAW ", 16) != 0) return std::nullopt;
    v.Seek(file.Begin() + 84);
    const uint32_t offset = v.BE32();
    const uint32_t length = v.BE32();
    // The offset counts from the start of the file; one equal to the file size is refused, as no
    // byte would be left to read.
    if (v.RanOut() || offset >= file.Size()) return std::nullopt;
    ByteView jpeg = file;
    jpeg.Seek(file.Begin() + offset);
    return jpeg.Child(length);
}

}  // namespace zan::ingest
