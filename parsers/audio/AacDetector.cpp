#include "formats/AdtsHeader.h"
#include "io/ByteView.h"
#include "io/Readers.h"
#include "parsers/audio/AacParser.h"

namespace zan {

// "ADIF", or two ADTS sync words one frame apart. The 12 sync bits alone
// are shared by every MPEG-1 and MPEG-2 audio frame: an ADTS header has
// layer bits 00 (MPEG audio never has), and a frame holds at least its own
// 7-byte header, so a length of 0 cannot make the header confirm itself.
MediaTypeCode DetectAac(SourceHandle& src, const char16_t*) {
    ByteView file(src);
    const uint32_t v = file.BE32();
    if (v == FourCC("ADIF")) return MediaAac;
    if ((v >> 20) != 0xFFF) return 0;
    uint8_t header[AdtsHeader::kSize];
    if (!file.Seek(0) || !file.Read(header, sizeof header)) return 0;
    if (AdtsHeader::Parse(header).layer != 0) return 0;
    const uint32_t length = AdtsFrameLength(header);
    if (length < AdtsHeader::kSize || !file.Seek(length)) return 0;
    return (file.BE16() >> 4) == 0xFFF ? MediaAac : 0;
}

}  // namespace zan
