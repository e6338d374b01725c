#include "formats/JpegMarkers.h"

#include <algorithm>

namespace zan {
namespace {

// Far more segments than any real header holds (a few dozen).
constexpr uint32_t kMaxSegments = 4096;
// A run of fill bytes longer than this is not a JPEG header.
constexpr uint32_t kMaxFillBytes = 64;

// Markers without a length field: TEM and the restart markers.
constexpr bool IsStandalone(uint8_t marker) { return marker == 0x01 || (marker >= 0xD0 && marker <= 0xD7); }

}  // namespace

bool StartsWithJpegSoi(ByteView file) {
    file.Seek(file.Begin());
    return file.U8() == 0xFF && file.U8() == kJpegSoi && !file.RanOut();
}

JpegMarkerWalk::JpegMarkerWalk(ByteView file) : file_(file) {
    file_.Seek(file_.Begin());
    if (!StartsWithJpegSoi(file_)) ended_ = true;
    file_.Seek(file_.Begin() + 2);
}

// Moves to the next FF that is not followed by 00 (a stuffed byte): the
// start of a marker or of its fill bytes. Reads ahead in small blocks
// through a copy of the view; false at the end of the data or when the
// junk budget is spent.
bool JpegMarkerWalk::SkipToMarker() {
    for (;;) {
        const uint64_t room = kMaxJunkBytes - junk_;
        if (room == 0) return false;
        const uint64_t at = file_.Position();
        uint8_t block[256];
        ByteView ahead = file_;
        const size_t n = ahead.ReadSome(block, static_cast<size_t>(std::min<uint64_t>(sizeof block, room + 1)));
        if (n < 2) return false;
        for (size_t i = 0; i + 1 < n; ++i) {
            if (block[i] == 0xFF && block[i + 1] != 0x00) {
                junk_ += i;
                file_.Seek(at + i);
                return true;
            }
        }
        // The last byte may be the FF of a marker: the next block starts there.
        junk_ += n - 1;
        file_.Seek(at + n - 1);
    }
}

bool JpegMarkerWalk::Next(JpegSegment* segment) {
    while (!ended_) {
        if (++count_ > kMaxSegments) break;
        if (!SkipToMarker()) break;
        const uint64_t start = file_.Position();
        if (file_.U8() != 0xFF || file_.RanOut()) break;
        uint8_t marker = file_.U8();
        for (uint32_t fill = 0; marker == 0xFF && fill < kMaxFillBytes && !file_.RanOut(); ++fill) {
            marker = file_.U8();
        }
        if (file_.RanOut() || marker == 0xFF) break;
        // Fill bytes that end in a stuffed 00 were junk too.
        if (marker == 0x00) continue;
        if (marker == kJpegEoi) {
            reachedScan_ = true;
            break;
        }
        if (IsStandalone(marker) || marker == kJpegSoi) continue;
        const uint16_t length = file_.BE16();
        if (file_.RanOut() || length < 2) break;
        segment->marker = marker;
        segment->start = start;
        segment->payloadBegin = file_.Position();
        segment->payloadEnd = file_.Child(length - 2u).End();
        // The length counts itself: the next marker is at the length
        // field's start + length.
        file_.Skip(length - 2u);
        if (marker == kJpegSos) {
            reachedScan_ = true;
            ended_ = true;
        }
        return true;
    }
    ended_ = true;
    return false;
}

bool ReadJpegFrameSize(ByteView payload, uint32_t* width, uint32_t* height) {
    payload.Skip(1);  // sample precision
    const uint16_t h = payload.BE16();
    const uint16_t w = payload.BE16();
    if (payload.RanOut()) return false;
    *width = w;
    *height = h;
    return true;
}

bool FindJpegFrameSize(ByteView file, uint32_t* width, uint32_t* height) {
    JpegMarkerWalk walk(file);
    JpegSegment segment;
    while (walk.Next(&segment)) {
        if (IsJpegFrameMarker(segment.marker)) return ReadJpegFrameSize(walk.Payload(segment), width, height);
    }
    return false;
}

}  // namespace zan
