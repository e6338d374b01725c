#include "io/ByteView.h"
#include "io/Readers.h"
#include "parsers/audio/WavParser.h"

namespace zan {

// "RIFF" (or "RF64", "BW64" for files beyond 4 GB), any size, "WAVE".
MediaTypeCode DetectWav(SourceHandle& src, const char16_t*) {
    ByteView file(src);
    const uint32_t form = file.FourCC();
    if (form != FourCC("RIFF") && form != FourCC("RF64") && form != FourCC("BW64")) return 0;
    file.Skip(4);
    return file.FourCC() == FourCC("WAVE") ? MediaWav : 0;
}

}  // namespace zan
