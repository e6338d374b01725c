#include "io/Readers.h"
#include "sniff/Detectors.h"

namespace zan {

// "RIFF", any size, "WAVE".
MediaTypeCode DetectWav(SourceHandle& src, const char16_t*) {
    src.Seek(0, SeekBegin);
    if (ReadBE32(src) != FourCC("RIFF")) return 0;
    ReadLE32(src);
    return ReadBE32(src) == FourCC("WAVE") ? MediaWav : 0;
}

}  // namespace zan
