#include "io/ByteView.h"
#include "io/Readers.h"
#include "parsers/realmedia/RealAudioHeader.h"
#include "parsers/realmedia/RealMediaParser.h"

namespace zan {

// ".ra" 0xFD starts a RealAudio file, ".RMF" a RealMedia file.
MediaTypeCode DetectRealMedia(SourceHandle& src, const char16_t*) {
    ByteView file(src);
    const uint32_t magic = file.FourCC();
    if (magic == rm::kRealAudioSignature) return MediaRealAudio;
    if (magic == FourCC(".RMF")) return MediaRealMedia;
    return 0;
}

}  // namespace zan
