#include "io/ByteView.h"
#include "parsers/asf/AsfGuids.h"
#include "parsers/asf/DvrMsParser.h"

namespace zan {

// Any file with an ASF Header Object.
MediaTypeCode DetectDvrMs(SourceHandle& src, const char16_t*) {
    ByteView file(src);
    return file.GuidLE() == asf::kHeaderObject ? MediaDvrMs : 0;
}

}  // namespace zan
