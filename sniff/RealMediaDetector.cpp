#include "io/Readers.h"
#include "parsers/realmedia/RealAudioHeader.h"
#include "sniff/Detectors.h"

namespace zan {

// ".ra" 0xFD starts a RealAudio file, ".RMF" a RealMedia file.
MediaTypeCode DetectRealMedia(SourceHandle& src, const char16_t*) {
    src.Seek(0, SeekBegin);
    const uint32_t magic = ReadBE32(src);
    if (magic == rm::kRealAudioSignature) return MediaRealAudio;
    if (magic == FourCC(".RMF")) return MediaRealMedia;
    return 0;
}

}  // namespace zan
