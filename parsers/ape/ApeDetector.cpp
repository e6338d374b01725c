// "MAC " and a file version that the parser reads, after any ID3v2 tags.
#include "io/ByteView.h"
#include "parsers/ape/ApeParser.h"
#include "parsers/tags/TagReaders.h"

namespace zan {

MediaTypeCode DetectMonkeysAudio(SourceHandle& src, const char16_t*) {
    ByteView file(src);
    SkipLeadingId3v2Tags(file);
    return ApeParser::ReadHeader(file) ? MediaMonkeysAudio : 0;
}

}  // namespace zan
