// AVI files: the RIFF "AVI " form with its header list (main header, one
// stream header and format per stream, the OpenDML extended header), the
// INFO list of text tags and the movie data list, which is skipped (or, for
// MPEG-4 Part 2 video, looked into for the profile and level). RIFF WAVE
// files are accepted too and described as one audio stream.
//
// Usual layout:
//   RIFF 'AVI '
//     LIST 'hdrl'
//       avih                    main header
//       LIST 'strl'             once per stream
//         strh                  stream header
//         strf                  stream format
//       LIST 'odml' / dmlh      total frame count of an OpenDML file
//     LIST 'INFO'               text tags
//     LIST 'movi'               stream data (looked into for the MPEG-4
//                               profile and level, or the H.264 parameters)
//     idx1                      index (not read)
#pragma once

#include <cstdint>

#include "core/MediaParser.h"
#include "io/ByteView.h"
#include "formats/VideoConfigRecords.h"
#include "parsers/avi/AviHeaders.h"

namespace zan {

class AviParser final : public MediaParser {
public:
    explicit AviParser(SourceHandle* source);

    // Lists nested deeper than this are skipped by their size.
    static constexpr uint32_t kMaxListDepth = 16;
    // Chunks visited per file, all levels together. Real files hold a few
    // dozen outside the movie data; the bound keeps a file of empty chunks
    // (or a zero-filled tail) from being walked eight bytes at a time.
    static constexpr uint32_t kMaxChunks = 1u << 17;

protected:
    uint32_t LoadFile() override;

private:
    uint32_t LoadWave(uint32_t riffSize);
    bool WalkChunks(ByteView list, uint32_t listType, uint32_t depth);
    void FinishWalk();

    void ReadMainHeader(ByteView& chunk);
    void ReadStreamHeader(ByteView& chunk);
    void ReadStreamFormat(ByteView& chunk);
    void ReadVideoFormat(ByteView& chunk);
    void ReadAudioFormat(ByteView& chunk);
    void ReadDvFormat(ByteView& chunk);
    void ReadTextTag(uint32_t id, ByteView& chunk);
    void ScanMovieData(ByteView& movie);
    void ReadH264ParameterSets(ByteView& chunk, uint32_t streamIndex);
    void ScanMovieForH264(ByteView& movie);
    void RecordH264Facts(const VideoCodingFacts& facts);
    void SetFrameRate(StreamRecord& stream);
    void ReportStereo();
    void ReportVideoBitRate();

    avi::MainHeader mainHeader;
    avi::StreamHeader streamHeader;
    uint32_t videoPresent = 0;
    uint32_t audioPresent = 0;
    double frameRate = 0.0;
    uint32_t longestVideoMs = 0;
    uint32_t longestAudioMs = 0;
    uint32_t videoClass;
    uint32_t lastAudioBitRate = 0;
    uint32_t videoStreamCount = 0;
    // Stream headers seen: the number of the stream whose format is read
    // next is one less (movie data chunks are named by it).
    uint32_t streamHeaders = 0;
    // The first H.264 stream whose bit depth is still to be found: its
    // number among the stream headers and its place among the records.
    static constexpr uint32_t kNoStream = UINT32_MAX;
    uint32_t h264StreamNumber = kNoStream;
    uint32_t h264RecordIndex = kNoStream;

    uint32_t chunksLeft = kMaxChunks;
};

// Content detector (AviDetector.cpp): 512 or 2048 for AVI, 1 for a RIFF
// WAVE file.
MediaTypeCode DetectAviOrWav(SourceHandle& src, const char16_t* path);

}  // namespace zan
