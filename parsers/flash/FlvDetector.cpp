#include "io/ByteView.h"
#include "parsers/flash/FlvParser.h"

namespace zan {

// "FLV" and any version byte.
MediaTypeCode DetectFlv(SourceHandle& src, const char16_t*) {
    ByteView file(src);
    return file.BE24() == 0x464C56u ? MediaFlv : 0;
}

}  // namespace zan
