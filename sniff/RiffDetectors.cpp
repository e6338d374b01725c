#include "api/FamilyTable.h"
#include "io/Readers.h"
#include "parsers/avi/AviParser.h"
#include "sniff/Detectors.h"

namespace zan {

// "RIFF", any size, "WAVE".
MediaTypeCode DetectWav(SourceHandle& src, const char16_t*) {
    src.Seek(0, SeekBegin);
    if (ReadBE32(src) != FourCC("RIFF")) return 0;
    ReadLE32(src);
    return ReadBE32(src) == FourCC("WAVE") ? MediaWav : 0;
}

// With the AVI stereo switch on, the AVI parser tells a stereoscopic file
// (two video streams, 2048) from a plain one; otherwise, or when it cannot
// load the file, the RIFF form type decides.
MediaTypeCode DetectAviOrWav(SourceHandle& src, const char16_t* path) {
    src.Seek(0, SeekBegin);
    if (MediaParser* parser = MakeParser<AviParser>(&src, path)) {
        MediaTypeCode code = 0;
        if (parser->StereoEnabled() == 1 && static_cast<int32_t>(parser->Load()) >= 0) code = parser->ReportedType();
        delete parser;
        if (code != 0) return code;
    }
    src.Seek(0, SeekBegin);
    if (ReadBE32(src) != FourCC("RIFF")) return 0;
    ReadLE32(src);
    const uint32_t form = ReadBE32(src);
    if (form == FourCC("WAVE")) return MediaWav;
    if (form == FourCC("AVI ")) return MediaAvi;
    return 0;
}

}  // namespace zan
