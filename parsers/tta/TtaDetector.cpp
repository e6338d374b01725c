// A TrueAudio header ("TTA1" and a sound format) after any ID3v2 tags.
#include "io/ByteView.h"
#include "parsers/tags/TagReaders.h"
#include "parsers/tta/TtaParser.h"

namespace zan {

MediaTypeCode DetectTrueAudio(SourceHandle& src, const char16_t*) {
    ByteView file(src);
    SkipLeadingId3v2Tags(file);
    return TtaParser::ReadHeader(file) ? MediaTrueAudio : 0;
}

}  // namespace zan
