// "fLaC" at the start of the file, or right after leading ID3v2 tags.
#include "io/ByteView.h"
#include "parsers/flac/FlacParser.h"

namespace zan {

MediaTypeCode DetectFlac(SourceHandle& src, const char16_t*) {
    ByteView file(src);
    return FlacParser::FindStreamMarker(file, nullptr) ? MediaFlac : 0;
}

}  // namespace zan
