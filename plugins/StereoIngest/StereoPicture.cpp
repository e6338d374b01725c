/*
 * Finds the picture size and the size and number of views of a stereo JPEG by walking its marker
 * segments up to the first frame header. ReadJps takes the arrangement from an optional APP3
 * descriptor, ReadMpo the picture count and the place of the second picture from an APP2 index, so
 * both see only what stands before that header. The size is judged after the walk, so a false
 * result can leave width and height already written.
 */
#include "plugins/StereoIngest/StereoPicture.h"

#include <cstring>
#include <vector>

#include "formats/JpegMarkers.h"
#include "formats/TiffStructure.h"
#include "io/Readers.h"

namespace zan::ingest {
namespace {

enum JpsLayout : uint32_t { kInterleaved = 1, kSideBySide = 2, kOverUnder = 3, kAnaglyph = 4 };

constexpr uint16_t kMpNumberOfImages = 0xB001;
constexpr uint16_t kMpEntry = 0xB002;
constexpr uint32_t kMpEntrySize = 16;
// More pictures than any multi-view camera writes.
constexpr uint32_t kMaxPictures = 64;

// Moves the view past the identifier, so a caller reads the fields behind it straight on. At most
// 8 bytes can be compared.
bool PayloadStartsWith(ByteView& payload, const char* id, size_t n) {
    uint8_t bytes[8];
    if (n > sizeof bytes || !payload.Read(bytes, n)) return false;
    return std::memcmp(bytes, id, n) == 0;
}

// The views of a JPS picture of width x height from its descriptor.
void ApplyJpsDescriptor(uint32_t descriptor, StereoFacts* facts) {
    const uint32_t mediaType = descriptor & 0xFF;
    const uint32_t layout = (descriptor >> 16) & 0xFF;
    if (mediaType == 0) {  // monoscopic: one view, the whole picture
        facts->views = 1;
        return;
    }
    // ReadJps has preset two full-size views, so a case only halves one side. Descriptor
    // 0x00030001 has media type 1 and layout 3: a 1920x1080 picture gives views of 1920x540. An
    // unlisted layout counts as side by side.
    switch (layout) {
        case kInterleaved:
        case kOverUnder: facts->viewHeight = facts->height / 2; break;
        case kAnaglyph: break;
        default: facts->viewWidth = facts->width / 2; break;
    }
}

}  // namespace

bool ReadJps(ByteView file, StereoFacts* facts) {
    JpegMarkerWalk walk(file);
    JpegSegment segment;
    bool haveSize = false;
    bool haveDescriptor = false;
    uint32_t descriptor = 0;
    while (walk.Next(&segment)) {
        if (segment.marker == kJpegApp3 && !haveDescriptor) {
            ByteView payload = walk.Payload(segment);
            if (PayloadStartsWith(payload, "_JPSJPS_", 8)) {
                const uint16_t length = payload.BE16();
                const uint32_t value = payload.BE32();
                // A descriptor that is cut off or stated shorter than its 4 bytes is ignored, and
                // a later APP3 segment may still supply one.
                if (!payload.RanOut() && length >= 4) {
                    descriptor = value;
                    haveDescriptor = true;
                }
            }
        } else if (IsJpegFrameMarker(segment.marker)) {
            haveSize = ReadJpegFrameSize(walk.Payload(segment), &facts->width, &facts->height);
            break;
        }
    }
    if (!haveSize || facts->width == 0 || facts->height == 0) return false;
    facts->viewWidth = facts->width;
    facts->viewHeight = facts->height;
    facts->views = 2;
    if (haveDescriptor) {
        ApplyJpsDescriptor(descriptor, facts);
    } else {
        facts->viewWidth = facts->width / 2;
    }
    return true;
}

bool ReadMpo(ByteView file, StereoFacts* facts) {
    JpegMarkerWalk walk(file);
    JpegSegment segment;
    uint32_t pictures = 0;
    uint64_t secondPicture = 0;
    bool haveSize = false;
    while (walk.Next(&segment)) {
        if (segment.marker == kJpegApp2 && pictures == 0) {
            ByteView payload = walk.Payload(segment);
            // APP2 also carries other data, such as ICC profiles. pictures stays 0 for those, so
            // the next APP2 segment is tried.
            if (!PayloadStartsWith(payload, "MPF\0", 4)) continue;
            const uint64_t header = payload.Position();
            // The view starts right behind the identifier, the point the index's offsets count
            // from, and ends with the segment.
            TiffStructure index(ByteView(file.Source(), header, payload.End()));
            std::vector<TiffEntry> entries;
            uint64_t next = 0;
            if (!index.ReadHeader() || !index.ReadIfd(index.FirstIfd(), &entries, &next)) return false;
            const TiffEntry* entry = index.Find(entries, kMpEntry);
            if (entry == nullptr || entry->type != TiffStructure::kUndefined) return false;
            // The table's byte length gives the count and the stated number can only lower it: 48
            // bytes are 3 entries, so a stated 5 leaves 3 and a stated 2 gives 2.
            uint64_t count = entry->count / kMpEntrySize;
            const TiffEntry* number = index.Find(entries, kMpNumberOfImages);
            uint64_t stated = 0;
            if (number != nullptr && index.FirstUnsigned(*number, &stated) && stated < count) count = stated;
            if (count < 2) return false;
            pictures = static_cast<uint32_t>(count > kMaxPictures ? kMaxPictures : count);
            // The second entry's offset (bytes 8 to 11) counts from the
            // index's header.
            const std::vector<uint8_t> two = index.ValueBytes(*entry, 2 * kMpEntrySize);
            if (two.size() < 2 * kMpEntrySize) return false;
            const uint8_t* p = two.data() + kMpEntrySize + 8;
            const uint32_t offset = index.LittleEndian() ? LoadLE32(p) : LoadBE32(p);
            secondPicture = header + offset;
        } else if (IsJpegFrameMarker(segment.marker)) {
            haveSize = ReadJpegFrameSize(walk.Payload(segment), &facts->width, &facts->height);
            break;
        }
    }
    if (!haveSize || pictures == 0 || facts->width == 0 || facts->height == 0) return false;
    // The second view must be a JPEG picture where the index says.
    ByteView second(file.Source(), secondPicture, file.End());
    if (!StartsWithJpegSoi(second)) return false;
    facts->viewWidth = facts->width;
    facts->viewHeight = facts->height;
    facts->views = pictures;
    return true;
}

}  // namespace zan::ingest
