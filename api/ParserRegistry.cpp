#include "api/ParserRegistry.h"

#include "parsers/audio/AacParser.h"
#include "parsers/audio/AmrParser.h"
#include "parsers/audio/Mp3Parser.h"
#include "parsers/audio/WavParser.h"
#include "parsers/avi/AviParser.h"
#include "parsers/mp4/Mp4Parser.h"
#include "parsers/picture/PictureTagParser.h"

namespace zan {
namespace {

// Media type code -> parser class. Codes without a row (such as WTV) are
// recognised but have no parser.
constexpr FactoryRow kFactory[] = {
    {{MediaWav}, &MakeParser<WavParser>},
    {{MediaMpegAudio, MediaMp3}, &MakeParser<Mp3Parser>},
    {{MediaAac}, &MakeParser<AacParser>},
    {{MediaAmr}, &MakeParser<AmrParser>},
    {{MediaAttachedPicture}, &MakeParser<PictureTagParser>},
    {{MediaAvi}, &MakeParser<AviParser>},
    {{MediaM4a, MediaQuickTime, MediaMp4}, &MakeParser<Mp4Parser>},
};

// Tried in this order on a file whose own parser failed. A candidate is
// skipped when the extension's code is one of its codes (it already ran, or
// the same class would run again). WAV comes after AVI: the AVI parser also
// reads RIFF WAVE files.
constexpr FallbackRow kFallback[] = {
    {&MakeParser<AviParser>, {MediaAvi}},
    {&MakeParser<WavParser>, {MediaWav}},
    {&MakeParser<Mp4Parser>, {MediaMp4, MediaM4a, MediaQuickTime}},
    {&MakeParser<AacParser>, {MediaAac}},
};

}  // namespace

ParserFactory FindParserFactory(MediaTypeCode code) {
    for (const auto& row : kFactory) {
        if (InCodeSet(row.codes, code)) return row.make;
    }
    return nullptr;
}

std::span<const FallbackRow> FallbackCandidates() { return kFallback; }

}  // namespace zan
