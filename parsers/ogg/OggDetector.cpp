#include "core/Detector.h"
#include "io/ByteView.h"
#include "io/Readers.h"
#include "parsers/ogg/OggParser.h"

namespace zan {

// "OggS" at the start, then the parser decides between audio (8), video
// (521) and Theora (526).
MediaTypeCode DetectOgg(SourceHandle& src, const char16_t* path) {
    ByteView file(src);
    if (file.FourCC() != FourCC("OggS")) return 0;
    return DetectByLoading<OggParser>(src, path);
}

}  // namespace zan
