// "FORM", a size, then the form type "AIFF" or "AIFC".
#include "io/ByteView.h"
#include "io/Readers.h"
#include "parsers/aiff/AiffParser.h"

namespace zan {

MediaTypeCode DetectAiff(SourceHandle& src, const char16_t*) {
    ByteView file(src);
    if (file.BE32() != FourCC("FORM")) return 0;
    file.Skip(4);
    const uint32_t type = file.BE32();
    return !file.RanOut() && (type == FourCC("AIFF") || type == FourCC("AIFC")) ? MediaAiff : 0;
}

}  // namespace zan
