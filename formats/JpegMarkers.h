// The marker walk of a JPEG file, from the start-of-image marker to the
// start of the entropy-coded data.
//
// After SOI (FF D8) a JPEG file is a run of segments: FF, a marker byte,
// a big-endian 16-bit length that counts itself but not the marker, and
// length - 2 bytes of payload. Any number of FF fill bytes may precede a
// marker. Some writers leave junk between segments (a stray byte after a
// segment whose length is one short, a stuffed FF 00, padding before the
// next marker); decoders skip forward to the next FF that starts a marker,
// and so does the walk, over at most kMaxJunkBytes in all. The walk ends at
// the start of scan (FF DA: entropy-coded data follows, no further header),
// at the end of image (FF D9), when no marker follows within that budget,
// at a length below 2, and at the end of the data, so it never spins on
// reads past the end.
#pragma once

#include <cstdint>

#include "io/ByteView.h"

namespace zan {

inline constexpr uint8_t kJpegSoi = 0xD8;
inline constexpr uint8_t kJpegEoi = 0xD9;
inline constexpr uint8_t kJpegSos = 0xDA;
inline constexpr uint8_t kJpegApp1 = 0xE1;
inline constexpr uint8_t kJpegApp2 = 0xE2;
inline constexpr uint8_t kJpegApp3 = 0xE3;

// True for the frame headers SOF0..SOF15 that carry the picture size
// (C4 DHT, C8 JPG and CC DAC share the range and are not frames).
constexpr bool IsJpegFrameMarker(uint8_t marker) {
    return marker >= 0xC0 && marker <= 0xCF && marker != 0xC4 && marker != 0xC8 && marker != 0xCC;
}

// True when the view starts with SOI.
bool StartsWithJpegSoi(ByteView file);

struct JpegSegment {
    uint8_t marker = 0;
    // Absolute offset of the FF that starts the marker.
    uint64_t start = 0;
    // The payload after the length field, clamped to the data:
    // [payloadBegin, payloadEnd) in absolute offsets.
    uint64_t payloadBegin = 0;
    uint64_t payloadEnd = 0;
};

class JpegMarkerWalk {
public:
    // Walks the segments of the JPEG file in view (which must start at SOI).
    explicit JpegMarkerWalk(ByteView file);

    // The next segment; false when the walk has ended (see above). The
    // segment's payload is a view of its own: reading it does not move the
    // walk, which always goes on at start + 2 + length.
    bool Next(JpegSegment* segment);
    // A view of the segment's payload.
    ByteView Payload(const JpegSegment& segment) const {
        return ByteView(file_.Source(), segment.payloadBegin, segment.payloadEnd);
    }

    // True when the walk ended at SOS or EOI rather than at damaged data.
    bool ReachedScan() const { return reachedScan_; }
    // Bytes passed over between segments so far.
    uint64_t JunkBytes() const { return junk_; }

    // Junk skipped in one walk, all gaps together.
    static constexpr uint64_t kMaxJunkBytes = 64 * 1024;

private:
    bool SkipToMarker();

    ByteView file_;
    bool ended_ = false;
    bool reachedScan_ = false;
    // Segments walked; a file of nothing but tiny segments ends at the cap.
    uint32_t count_ = 0;
    uint64_t junk_ = 0;
};

// Width and height of a frame header payload (SOFn): precision u8, height
// u16, width u16. False when it is cut short.
bool ReadJpegFrameSize(ByteView payload, uint32_t* width, uint32_t* height);

// The first frame header's size in the JPEG file; false without one.
bool FindJpegFrameSize(ByteView file, uint32_t* width, uint32_t* height);

}  // namespace zan
