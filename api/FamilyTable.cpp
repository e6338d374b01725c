#include "api/FamilyTable.h"

#include <algorithm>

#include "parsers/asf/AsfParser.h"
#include "parsers/asf/DvrMsParser.h"
#include "parsers/audio/AacParser.h"
#include "parsers/audio/AmrParser.h"
#include "parsers/audio/Mp3Parser.h"
#include "parsers/audio/WavParser.h"
#include "parsers/avi/AviParser.h"
#include "parsers/mkv/MkvParser.h"
#include "parsers/flash/FlvParser.h"
#include "parsers/flash/SwfParser.h"
#include "parsers/mp4/Mp4Parser.h"
#include "parsers/ogg/OggParser.h"
#include "parsers/picture/ImageParser.h"
#include "parsers/mpegstream/MpegStreamParser.h"
#include "parsers/picture/PictureTagParser.h"
#include "parsers/realmedia/RealMediaParser.h"
#include "parsers/slides/PresentationParser.h"

namespace zan {
namespace {

// One row per parser class. Probe ranks (zan_CheckMediaType, when the
// extension's own detector says no) and fallback ranks (zan_GetMediaInfo,
// when the extension's parser fails) are given in each row; the reasons for
// the orders are these:
//  - Probing: cheap signature tests run before the parser-based detectors
//    and the MPEG stream scan; ASF before DVR-MS, because every ASF file also
//    has the header GUID that DetectDvrMs looks for; MP4 late, because it
//    builds a whole parser; AMR last, its magic lines are text. The image
//    and picture-tag detectors are never probed (any file could pass).
//  - Fallback: ASF first (a GUID check that fails at once), AVI before WAV
//    because the AVI parser also reads RIFF WAVE files (and reports 1);
//    MPEG streams late, their engine scans; AAC last, its test is the
//    weakest (two ADTS sync words). MPEG audio, AMR, SWF, DVR-MS, pictures
//    and presentations are never tried: their tests pass on too much, or
//    their codes come only from the extension.
constexpr FamilyRow kFamilies[] = {
    // name        codes                                  reports
    {"WAV", {MediaWav}, {MediaWav}, &MakeParser<WavParser>, &DetectWav,
     /*probe*/ 9, MediaWav, /*fallback*/ 3},
    {"MPEG audio", {MediaMpegAudio, MediaMp3}, {MediaMpegAudio, MediaMp3}, &MakeParser<Mp3Parser>,
     &DetectMpegAudio, 5, MediaMp3, kNotRanked},
    {"ASF", {MediaWmaAudio, MediaAsf}, {MediaWmaAudio, MediaAsf, MediaStereoAsf}, &MakeParser<AsfParser>,
     &DetectAsf,
     10, MediaAsf, 1},
    {"MP4", {MediaM4a, MediaQuickTime, MediaMp4}, {MediaM4a, MediaQuickTime, MediaMp4, MediaStereoMp4},
     &MakeParser<Mp4Parser>, &DetectMp4, 13, MediaMp4, 4},
    {"RealMedia", {MediaRealAudio, MediaRealMedia}, {MediaRealAudio, MediaRealMedia},
     &MakeParser<RealMediaParser>, &DetectRealMedia,
     7, MediaRealMedia, 5},
    {"Ogg", {MediaOggAudio, MediaOggVideo}, {MediaOggAudio, MediaOggVideo, MediaOggTheora},
     &MakeParser<OggParser>, &DetectOgg, 6, MediaOggVideo, 6},
    {"ADTS AAC", {MediaAac}, {MediaAac}, &MakeParser<AacParser>, &DetectAac, 1, MediaAac, 10},
    {"AMR", {MediaAmr}, {MediaAmr}, &MakeParser<AmrParser>, &DetectAmr, 14, MediaAmr, kNotRanked},
    {"image", {MediaImage, MediaStereoImage}, {MediaImage, MediaStereoImage}, &MakeParser<ImageParser>,
     &DetectImage,
     kNotRanked, 0, kNotRanked},
    {"attached picture", {MediaAttachedPicture}, {MediaAttachedPicture}, &MakeParser<PictureTagParser>,
     &DetectPictureTag, kNotRanked, 0, kNotRanked},
    {"AVI", {MediaAvi}, {MediaAvi, MediaWav, MediaStereoAvi}, &MakeParser<AviParser>, &DetectAviOrWav,
     2, MediaAvi, 2},
    {"MPEG stream", {MediaMpegStream}, {MediaMpegStream, MediaMpegAudio, MediaStereoMpegStream},
     &MakeParser<MpegStreamParser>, &DetectMpegStream, 12, MediaMpegStream, 9},
    {"FLV", {MediaFlv}, {MediaFlv}, &MakeParser<FlvParser>, &DetectFlv, 3, MediaFlv, 8},
    {"Matroska", {MediaMatroska}, {MediaMatroska}, &MakeParser<MkvParser>, &DetectMatroska, 4, MediaMatroska,
     7},
    {"SWF", {MediaSwf}, {MediaSwf}, &MakeParser<SwfParser>, &DetectSwf, 8, MediaSwf, kNotRanked},
    {"DVR-MS", {MediaDvrMs}, {MediaDvrMs}, &MakeParser<DvrMsParser>, &DetectDvrMs, 11, MediaDvrMs, kNotRanked},
    {"presentation", {MediaPresentation}, {MediaPresentation}, &MakeParser<PresentationParser>, nullptr,
     kNotRanked, 0,
     kNotRanked},
    // WTV is recognised by name alone: no parser, no detector, not opened.
};

constexpr size_t kFamilyCount = std::size(kFamilies);

template <class Has, class RankOf>
constexpr auto Ordered(Has has, RankOf rankOf) {
    std::array<const FamilyRow*, kFamilyCount> rows{};
    size_t n = 0;
    for (const FamilyRow& row : kFamilies) {
        if (rankOf(row) != kNotRanked && has(row)) rows[n++] = &row;
    }
    std::sort(rows.begin(), rows.begin() + n,
              [&](const FamilyRow* a, const FamilyRow* b) { return rankOf(*a) < rankOf(*b); });
    return std::pair{rows, n};
}

const auto kProbe = Ordered([](const FamilyRow& r) { return r.detect != nullptr; },
                            [](const FamilyRow& r) { return r.probeRank; });
const auto kFallback = Ordered([](const FamilyRow& r) { return r.make != nullptr; },
                               [](const FamilyRow& r) { return r.fallbackRank; });

}  // namespace

std::span<const FamilyRow> Families() { return kFamilies; }

ParserFactory FindParserFactory(MediaTypeCode code) {
    for (const FamilyRow& row : kFamilies) {
        if (InCodeSet(row.codes, code)) return row.make;
    }
    return nullptr;
}

Detector FindDetector(MediaTypeCode code) {
    for (const FamilyRow& row : kFamilies) {
        if (InCodeSet(row.codes, code)) return row.detect;
    }
    return nullptr;
}

std::span<const FamilyRow* const> ProbeOrder() { return {kProbe.first.data(), kProbe.second}; }
std::span<const FamilyRow* const> FallbackOrder() { return {kFallback.first.data(), kFallback.second}; }

}  // namespace zan
