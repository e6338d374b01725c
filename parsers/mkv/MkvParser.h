// Matroska and WebM files (media type 520). Load reads the EBML header, the
// head of the Segment and the elements its SeekHead points to: Info for the
// duration, title, writing application and date (the creation time), Tracks for one record pair per
// video or audio track, Tags for the tags of the whole file (title, artist,
// album, genre and the facts of a music library, see MkvTags.h) and for the
// bit rate (BPS) of audio tracks whose entry gives none, as mkvmerge's
// statistics tags hold it.
// Clusters (the media data) are not read, except the head of the first
// one for MP3 and AC-3 tracks whose bit rate is still unknown then (see
// MkvBlocks.h). See MkvSegment.h for the layout.
#pragma once

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "core/MediaParser.h"
#include "io/ByteView.h"
#include "parsers/mkv/MkvCodecs.h"
#include "parsers/mkv/MkvTrackEntry.h"

namespace zan {

class MkvParser final : public MediaParser {
public:
    explicit MkvParser(SourceHandle* source);

    // Video and audio tracks listed; real files have a few dozen at most.
    static constexpr size_t kMaxTracks = 256;
    // Bytes of a title or tag text kept.
    static constexpr size_t kMaxText = 4096;

protected:
    uint32_t LoadFile() override;

private:
    void ReadInfo(ByteView info);
    void SetCreationTime(int64_t secondsSince1970);
    void ReadTracks(ByteView tracks);
    void RecordTrackFacts(uint32_t stream, const MkvTrackEntry::Track& track);
    void ReadTags(ByteView tags);
    void ApplyTrackBitRate(uint64_t trackUid, const std::string& bps);
    void ReadFrameBitRates(ByteView segment, uint64_t afterTracks);
    void SetLastAudioBitRate();

    // The compressed audio tracks whose entry gives no bit rate: their UID
    // (for the statistics tags), number (for the blocks), stream index and
    // whether their frames state a bit rate.
    struct WantedBitRate {
        uint64_t uid;
        uint64_t number;
        size_t stream;
        MkvFrameHeader frameHeader;
    };
    std::vector<WantedBitRate> bitRateWanted;
    // Info's WritingApp: the encoder when no tag names one.
    std::u16string writingApp;
};

// Content detector (MkvDetector.cpp): 520 for an EBML header and a Segment.
MediaTypeCode DetectMatroska(SourceHandle& src, const char16_t* path);

}  // namespace zan
