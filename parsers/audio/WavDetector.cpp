#include "io/ByteView.h"
#include "io/Readers.h"
#include "parsers/audio/WavParser.h"

namespace zan {

// "RIFF", any size, "WAVE".
MediaTypeCode DetectWav(SourceHandle& src, const char16_t*) {
    ByteView file(src);
    if (file.FourCC() != FourCC("RIFF")) return 0;
    file.Skip(4);
    return file.FourCC() == FourCC("WAVE") ? MediaWav : 0;
}

}  // namespace zan
