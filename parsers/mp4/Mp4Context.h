// What the walk of an MP4 / QuickTime file collects, and the context the
// walkers share: the source being read, the parser's attribute store,
// stream records and duration.
#pragma once

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "core/AttributeStore.h"
#include "core/MediaTypes.h"
#include "core/StreamRecords.h"
#include "io/SourceHandle.h"

namespace zan {

// Where Load found the movie header, so that a later time write-back can
// check that it still writes into the same box.
struct MovieHeaderLocation {
    bool found = false;
    uint64_t boxStart = 0;         // offset of the "mvhd" size field
    uint32_t boxSize = 0;          // its 32-bit size field
    uint8_t version = 0;           // 0: 32-bit times; 1: 64-bit times
    bool fromCompressedHeader = false;  // offsets then point into inflated bytes
    uint64_t creationTimePos = 0;  // offset of the creation time; modification follows
    uint64_t fileSize = 0;         // size of the file when it was loaded
};

enum class TrackKind : int32_t { Other = -1, Audio = 0, Video = 1 };

// A track as fragmented files need it: the fragments name tracks by ID and
// count time in the track's time scale.
struct FragmentedTrack {
    uint32_t trackId = 0;
    uint32_t timeScale = 0;
    bool video = false;
    size_t streamIndex = 0;          // its stream record (video tracks)
    uint32_t defaultDuration = 0;    // "trex" default sample duration
    uint32_t firstFragmentDuration = 0;  // default of the first "tfhd" that gives one
    uint64_t fragmentTime = 0;       // sum of the fragments' sample durations
    // The sample durations met and how many samples had each (the first
    // few distinct values only).
    std::vector<std::pair<uint32_t, uint64_t>> durationCounts;
};

// What the movie extends header and the movie fragments say.
struct FragmentFacts {
    bool movieExtends = false;       // "mvex" in the movie: fragments follow
    bool fragmentSeen = false;
    uint64_t fragmentDuration = 0;   // "mehd", in the movie time scale; 0 without one
    uint32_t movieTimeScale = 0;
    uint32_t currentTrackId = 0;     // of the "tkhd" last read
    std::vector<FragmentedTrack> tracks;
};

// What the headers of the track being walked say of its streams.
struct TrackFacts {
    bool header = false;     // a "tkhd" was read
    bool enabled = false;    // the track header's "track enabled" flag
    uint32_t trackId = 0;
    int32_t matrix[4] = {0x10000, 0, 0, 0x10000};
    uint32_t width = 0;      // presentation size, 16.16
    uint32_t height = 0;
    uint16_t language = 0;   // packed, from "mdhd"
    std::string extendedLanguage;  // BCP 47, from "elng"
    bool forced = false;     // a "kind" box of the DASH role scheme says "forced-subtitle"
    uint32_t handler = 0;    // "hdlr" handler type
    uint32_t timeScale = 0;  // of its media header
};

// One sample of a text track, located through its sample table.
struct TextSample {
    uint64_t offset = 0;
    uint32_t size = 0;
    uint64_t start = 0;  // decoding time, in the track's time scale
};

// A subtitle or text track: listed as a subtitle, or, when another track
// names it in a "chap" reference, read as the movie's chapters.
struct TextTrack {
    uint32_t trackId = 0;
    uint32_t entryType = 0;  // the first sample entry's type
    uint32_t handler = 0;
    std::string language;
    bool forced = false;
    uint32_t timeScale = 0;
    std::vector<TextSample> samples;  // the first few, for chapter titles
};

// A chapter of a "chpl" box.
struct Mp4Chapter {
    uint64_t start100ns = 0;
    std::string title;  // UTF-8
};

struct TextTrackFacts {
    std::vector<TextTrack> tracks;           // in file order
    std::vector<uint32_t> chapterTrackIds;   // from the "chap" references
    std::vector<Mp4Chapter> chapterList;     // from "chpl"
};

struct Mp4Facts {
    MediaTypeCode mediaType = 0;

    bool videoPresent = false;
    bool audioPresent = false;
    bool videoSupported = false;
    bool audioSupported = false;
    bool compressedHeader = false;

    // Sample entry types met.
    bool avc1Seen = false;
    bool s263Seen = false;
    bool mp4vSeen = false;
    bool jpegSeen = false;
    bool amrSeen = false;         // "samr", "sawb"
    bool pcmSeen = false;         // "twos", "sowt", "raw "
    bool otherAudioSeen = false;  // "ulaw", "ms" + 0x0002 / 0x0011
    bool mp4aSeen = false;

    TrackKind trackKind = TrackKind::Other;
    TrackFacts track;
    uint32_t lastTimeScale = 0;  // of the last movie or media header
    uint32_t brandClass = 0;     // from "ftyp"; 0 without one

    // Camera user data.
    bool cameraEncoder = false;  // a camera names the video encoder (attribute 21)
    bool cameraText = false;     // camera text of a maker whose clock may be corrected
    bool pipelineTag = false;    // stereo tag in a "file" box
    bool cameraTag = false;      // stereo tag at the end of a "cprt" box
    bool fullWidth = false;      // that tag's pictures are full width
    bool multiview = false;      // an "mvcC" box in an "avc1" entry

    MovieHeaderLocation movieHeader;
    FragmentFacts fragments;
    TextTrackFacts text;
};

struct Mp4Context {
    SourceHandle* src;
    AttributeStore& attributes;
    std::vector<StreamRecord>& streams;
    uint32_t& durationMs;
    Mp4Facts& facts;
    uint64_t fileSize = 0;       // size of the file (not of an inflated header)
    uint32_t walkDepth = 0;      // nesting of container walks
    uint32_t inflateDepth = 0;   // nesting of compressed movie headers
};

}  // namespace zan
