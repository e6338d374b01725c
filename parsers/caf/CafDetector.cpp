// "caff", version 1, then the "desc" chunk that must come first.
#include "io/ByteView.h"
#include "io/Readers.h"
#include "parsers/caf/CafParser.h"

namespace zan {

MediaTypeCode DetectCaf(SourceHandle& src, const char16_t*) {
    ByteView file(src);
    if (file.BE32() != FourCC("caff") || file.BE16() != 1) return 0;
    file.Skip(2);
    return file.BE32() == FourCC("desc") && !file.RanOut() ? MediaCaf : 0;
}

}  // namespace zan
