#include "io/ByteView.h"
#include "parsers/wtv/WtvGuids.h"
#include "parsers/wtv/WtvParser.h"

namespace zan {

// The signature GUID that starts every WTV file.
MediaTypeCode DetectWtv(SourceHandle& src, const char16_t*) {
    ByteView file(src);
    return file.GuidLE() == wtv::kFileSignature ? MediaWtv : 0;
}

}  // namespace zan
