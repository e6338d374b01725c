// Subtitle tracks and chapters of an MP4 / QuickTime movie.
//
// Subtitle tracks ("tx3g", QuickTime "text", "wvtt", "stpp", "c608" ...)
// have no stream record; they are listed with their codec, language and
// forced flag. Chapters come from the "chpl" list in the movie's user data
// or, without one, from a text track that another track names in a "chap"
// track reference: each sample of that track is one chapter, its title a
// 16-bit length and the text (UTF-8, or UTF-16 after a byte order mark),
// its start the sample's decoding time. A chapter track is not listed as a
// subtitle track.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "io/ByteView.h"
#include "parsers/mp4/Mp4Context.h"

namespace zan {

class Mp4TextTracks {
public:
    // Text tracks remembered, track IDs a "chap" reference names, and
    // samples of a text track located (the chapters read at most).
    static constexpr size_t kMaxTextTracks = 64;
    static constexpr size_t kMaxChapterReferences = 16;
    static constexpr size_t kMaxSamples = 256;
    // Bytes of one chapter sample read at most (its title is cut there).
    static constexpr uint32_t kMaxSampleBytes = 1024;
    // Chunks stepped over while locating the samples (chunks may be empty).
    static constexpr uint32_t kMaxChunks = 65536;

    explicit Mp4TextTracks(Mp4Context& ctx) : ctx_(ctx) {}

    // Handlers of subtitle and text tracks: "sbtl", "subt", "text",
    // "clcp" (closed captions), "subp" (subpictures).
    static bool IsTextHandler(uint32_t handler);
    // ffprobe's codec name of a subtitle sample entry; null for entries
    // that are not subtitles.
    static const char16_t* SubtitleCodecName(uint32_t entryType);

    // The sample table of a track that is neither sound nor video: its
    // first sample entry and, for a text entry, where its first samples
    // lie. Remembered as a text track when the entry is a subtitle one.
    void SampleTable(ByteView stbl);
    // "tref": the track IDs of its "chap" references.
    void TrackReferences(ByteView tref);
    // The track's "udta": a "kind" box of the DASH role scheme whose value
    // is "forced-subtitle" marks the track forced.
    void TrackUserData(ByteView udta);
    // "chpl": version and flags (4), 4 more bytes in version 1, a count
    // (1), then per chapter its start in 100 ns units (8) and a counted
    // title (1 + text).
    void ChapterList(ByteView chpl);

    // After the walk: the subtitle tracks and the chapters. The samples of
    // a chapter track are read from `file`, the file itself (not an
    // inflated movie header).
    void Finish(SourceHandle& file);

private:
    // The first bytes of the sample tables of a possible chapter track.
    struct SampleTables {
        std::vector<uint8_t> times, runs, sizes, chunks;
        bool wideChunks = false;
    };
    void LocateSamples(const SampleTables& tables, TextTrack* track);
    void ReadChapterSamples(SourceHandle& file, const TextTrack& track);
    bool IsChapterTrack(uint32_t trackId) const;

    Mp4Context& ctx_;
};

}  // namespace zan
