// "MPCK" with a stream header among its first packets, or "MP+" of stream
// version 7, after any ID3v2 tags.
#include "io/ByteView.h"
#include "parsers/musepack/MusepackParser.h"
#include "parsers/tags/TagReaders.h"

namespace zan {

MediaTypeCode DetectMusepack(SourceHandle& src, const char16_t*) {
    ByteView file(src);
    SkipLeadingId3v2Tags(file);
    return MusepackParser::ReadStream(file) ? MediaMusepack : 0;
}

}  // namespace zan
