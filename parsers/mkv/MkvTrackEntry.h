// One TrackEntry of the Tracks element:
//
//   TrackEntry
//     TrackType         1 video, 2 audio, 0x11 subtitles, ...
//     TrackNumber       the track's number in the blocks
//     TrackUID          the track's number in Tags targets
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
//
// The audio bit rate: linear PCM is bits x channels x rate; compressed
// audio has the one its codec private data gives (a WAVEFORMATEX, the
// Vorbis identification header), else none here (the statistics tags of
// the track, or for MP3 and AC-3 the header of its first frame, may give
// one, see MkvParser).
#pragma once

#include <cstdint>
#include <optional>

#include "core/StreamRecords.h"
#include "io/ByteView.h"
#include "parsers/mkv/MkvCodecs.h"

namespace zan {

class MkvTrackEntry {
public:
    // Bytes of CodecID kept (the rest is not read) and of CodecPrivate read.
    static constexpr size_t kMaxCodecId = 63;
    static constexpr size_t kMaxFormatBlock = 40;

    struct Track {
        StreamRecord record;
        uint64_t uid = 0;
        uint64_t number = 0;  // in the blocks
        // Compressed audio whose bit rate nothing in the entry gave, and
        // whether its frames state one.
        bool bitRateUnknown = false;
        MkvFrameHeader frameHeader = MkvFrameHeader::None;
    };

    // The record pair of a video or audio track; nothing for any other kind
    // of track or for a video or audio track without its Video or Audio
    // element.
    static std::optional<Track> Read(ByteView entry);
};

}  // namespace zan
