#include "io/Readers.h"
#include "sniff/Detectors.h"

namespace zan {

// "FLV" and any version byte.
MediaTypeCode DetectFlv(SourceHandle& src, const char16_t*) {
    src.Seek(0, SeekBegin);
    return (ReadBE32(src) & 0xFFFFFF00u) == 0x464C5600u ? MediaFlv : 0;
}

// "FWS" (uncompressed), "CWS" (zlib) or "ZWS" (LZMA).
MediaTypeCode DetectSwf(SourceHandle& src, const char16_t*) {
    src.Seek(0, SeekBegin);
    const uint32_t v = ReadBE24(src);
    return v == 0x465753u || v == 0x435753u || v == 0x5A5753u ? MediaSwf : 0;
}

}  // namespace zan
