// DSF: "DSD " with its fixed chunk size 28 and the "fmt " chunk after it.
// DSDIFF: "FRM8", a size, and the form type "DSD ".
#include "io/ByteView.h"
#include "io/Readers.h"
#include "parsers/dsd/DffParser.h"
#include "parsers/dsd/DsfParser.h"

namespace zan {

MediaTypeCode DetectDsf(SourceHandle& src, const char16_t*) {
    ByteView file(src);
    if (file.BE32() != FourCC("DSD ") || file.LE64() != 28) return 0;
    file.Skip(16);
    return file.BE32() == FourCC("fmt ") && !file.RanOut() ? MediaDsf : 0;
}

MediaTypeCode DetectDsdiff(SourceHandle& src, const char16_t*) {
    ByteView file(src);
    if (file.BE32() != FourCC("FRM8")) return 0;
    file.Skip(8);
    return file.BE32() == FourCC("DSD ") && !file.RanOut() ? MediaDsdiff : 0;
}

}  // namespace zan
