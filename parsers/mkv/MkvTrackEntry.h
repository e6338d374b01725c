// One TrackEntry of the Tracks element:
//
//   TrackEntry
//     TrackType         1 video, 2 audio, 0x11 subtitles, ...
//     CodecID           "V_MPEG4/ISO/AVC", "A_AAC", ...
//     CodecPrivate      codec setup; a BITMAPINFOHEADER for "V_MS/VFW/FOURCC",
//                       a WAVEFORMATEX for "A_MS/ACM"
//     DefaultDuration   nanoseconds per frame
//     Video             PixelWidth, PixelHeight, DisplayWidth, DisplayHeight,
//                       DisplayUnit
//     Audio             SamplingFrequency, OutputSamplingFrequency (the rate
//                       after SBR), Channels, BitDepth
//
// Children come in any order; the first of each kind counts. Absent values
// take their defaults: 1 channel at 8000 Hz, and a display size equal to the
// picture size when the display unit is pixels.
#pragma once

#include <optional>

#include "core/StreamRecords.h"
#include "io/ByteView.h"

namespace zan {

class MkvTrackEntry {
public:
    // Bytes of CodecID kept (the rest is not read) and of CodecPrivate read.
    static constexpr size_t kMaxCodecId = 63;
    static constexpr size_t kMaxFormatBlock = 40;

    // The record pair of a video or audio track; nothing for any other kind
    // of track or for a video or audio track without its Video or Audio
    // element.
    static std::optional<StreamRecord> Read(ByteView entry);
};

}  // namespace zan
