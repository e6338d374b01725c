#include "io/ByteView.h"
#include "parsers/mxf/MxfParser.h"
#include "parsers/mxf/MxfPartition.h"

namespace zan {

// A header partition pack at the start of the file or after a run-in.
MediaTypeCode DetectMxf(SourceHandle& src, const char16_t*) {
    ByteView file(src);
    return mxf::FindHeaderPartition(file) ? MediaMxf : 0;
}

}  // namespace zan
