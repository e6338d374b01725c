#include "io/ByteView.h"
#include "parsers/flash/SwfParser.h"

namespace zan {

// "FWS" (uncompressed), "CWS" (zlib) or "ZWS" (LZMA).
MediaTypeCode DetectSwf(SourceHandle& src, const char16_t*) {
    ByteView file(src);
    const uint32_t v = file.BE24();
    return v == 0x465753u || v == 0x435753u || v == 0x5A5753u ? MediaSwf : 0;
}

}  // namespace zan
