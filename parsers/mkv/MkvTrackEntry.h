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
//     Language          ISO 639-2, "eng" when absent; LanguageBCP47 when it
//                       gives none
//     FlagDefault       1 when absent; FlagForced 0 when absent
//     Video             PixelWidth, PixelHeight, DisplayWidth, DisplayHeight,
//                       DisplayUnit, Colour (BitsPerChannel, Range and the
//                       ISO/IEC 23091-2 code points), Projection (its roll
//                       turns a flat picture)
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
#include <string>

#include "core/StreamRecords.h"
#include "formats/ColourDescription.h"
#include "io/ByteView.h"
#include "parsers/mkv/MkvCodecs.h"

namespace zan {

class MkvTrackEntry {
public:
    // Bytes of CodecID kept (the rest is not read) and of CodecPrivate read.
    static constexpr size_t kMaxCodecId = 63;
    static constexpr size_t kMaxFormatBlock = 40;
    // Bytes of a video codec's configuration record read (AVC, HEVC, AV1,
    // VP9 codec private data), for its bit depth and colour.
    static constexpr size_t kMaxVideoConfig = 8192;

    // The facts of the track beyond its records.
    struct Facts {
        std::string language;  // empty for "und" and for text that is no code
        bool isDefault = true;
        bool forced = false;
        uint32_t bitDepth = 0;
        ColourDescription colour;
        std::optional<uint32_t> rotation;  // degrees clockwise
        uint32_t displayWidth = 0;  // how the picture plays, turn included
        uint32_t displayHeight = 0;
    };

    struct Track {
        // A subtitle track has no record, only its codec (ffprobe's name,
        // else the CodecID itself) and facts.
        bool subtitle = false;
        std::u16string subtitleCodec;
        Facts facts;
        StreamRecord record{StreamAudio};
        uint64_t uid = 0;
        uint64_t number = 0;  // in the blocks
        // Compressed audio whose bit rate nothing in the entry gave, and
        // whether its frames state one.
        bool bitRateUnknown = false;
        MkvFrameHeader frameHeader = MkvFrameHeader::None;
    };

    // The record pair of a video or audio track, or a subtitle track;
    // nothing for any other kind of track or for a video or audio track
    // without its Video or Audio element.
    static std::optional<Track> Read(ByteView entry);
};

}  // namespace zan
