#include "io/ByteView.h"
#include "parsers/audio/AmrParser.h"

namespace zan {

// One of the four magic lines of the AMR storage format, within the first
// 32 bytes (a shorter file is not taken).
MediaTypeCode DetectAmr(SourceHandle& src, const char16_t*) {
    ByteView file(src);
    uint8_t head[32];
    if (!file.Read(head, sizeof head)) return 0;
    return AmrMagicIndex(head, sizeof head) >= 0 ? MediaAmr : 0;
}

}  // namespace zan
