#include <algorithm>
#include <cstring>
#include <vector>

#include "formats/AdtsHeader.h"
#include "formats/MpegAudioHeader.h"
#include "io/Readers.h"
#include "parsers/audio/AmrParser.h"
#include "parsers/audio/Id3Tags.h"
#include "parsers/audio/Mp3Parser.h"
#include "sniff/Detectors.h"

namespace zan {
namespace {

// Leading zero bytes are looked through up to this many bytes: a file that
// is zeros for longer is not taken for MPEG audio found behind them.
constexpr uint64_t kMaxLeadingZeros = 1u << 20;

// Offset of the first nonzero byte from offset 0 (the end of the source
// when it is zeros throughout, or the limit when the zeros run past it).
uint64_t SkipLeadingZeros(SourceHandle& src) {
    uint8_t chunk[4096];
    uint64_t pos = 0;
    src.Seek(0, SeekBegin);
    while (pos < kMaxLeadingZeros) {
        uint32_t got = 0;
        if (src.Read(chunk, sizeof chunk, &got) == 0 || got == 0) break;
        for (uint32_t i = 0; i < got; ++i) {
            if (chunk[i] != 0) return pos + i;
        }
        pos += got;
    }
    return pos;
}

}  // namespace

// "ADIF", or two ADTS sync words one frame apart. The 12 sync bits alone
// are shared by every MPEG-1 and MPEG-2 audio frame: an ADTS header has
// layer bits 00 (MPEG audio never has), and a frame holds at least its own
// 7-byte header, so a length of 0 cannot make the header confirm itself.
MediaTypeCode DetectAac(SourceHandle& src, const char16_t*) {
    src.Seek(0, SeekBegin);
    const uint32_t v = ReadBE32(src);
    if (v == FourCC("ADIF")) return MediaAac;
    if ((v >> 20) != 0xFFF) return 0;
    src.Seek(0, SeekBegin);
    uint8_t header[AdtsHeader::kSize];
    if (!src.ReadExact(header, sizeof header)) return 0;
    if (AdtsHeader::Parse(header).layer != 0) return 0;
    const uint32_t length = AdtsFrameLength(header);
    if (length < AdtsHeader::kSize) return 0;
    if (src.Seek(int64_t{length} + 2, SeekBegin) == 0 || src.Skip(-2) == 0) return 0;
    return (ReadBE16(src) >> 4) == 0xFFF ? MediaAac : 0;
}

// One of the four magic lines of the AMR storage format.
MediaTypeCode DetectAmr(SourceHandle& src, const char16_t*) {
    if (src.GetSize() < 32) return 0;
    src.Seek(0, SeekBegin);
    uint8_t head[32];
    if (!src.ReadExact(head, sizeof head)) return 0;
    return AmrMagicIndex(head, sizeof head) >= 0 ? MediaAmr : 0;
}

// Past leading zeros and ID3v2 tags, three frame headers found one after
// the other, each a frame length past the last, all of the same layer:
// Layer III gives MP3, Layers I and II MPEG audio.
MediaTypeCode DetectMpegAudio(SourceHandle& src, const char16_t*) {
    const uint64_t fileSize = src.GetSize();
    const Id3v2Run tags = WalkId3v2Tags(src, SkipLeadingZeros(src), nullptr);
    if (!tags.complete) return 0;
    const uint64_t pos = tags.end;
    if (pos >= fileSize || src.Seek(static_cast<int64_t>(pos), SeekBegin) == 0) return 0;

    std::vector<uint8_t> window(static_cast<size_t>(std::min<uint64_t>(Mp3Parser::kWindowSize, fileSize - pos)));
    uint32_t got = 0;
    if (src.Read(window.data(), static_cast<uint32_t>(window.size()), &got) == 0 || got == 0) return 0;
    const std::span<const uint8_t> bytes(window.data(), got);

    uint32_t layer = 0;
    size_t p = 0;
    for (int frame = 0; frame < 3; ++frame) {
        const size_t c = FindMpegAudioFrame(bytes, p);
        if (c == kNoFrame) return 0;
        const MpegAudioHeader header(LoadBE32(bytes.data() + c));
        if (frame == 0) {
            layer = header.LayerBits();
        } else if (header.LayerBits() != layer) {
            return 0;
        }
        p = c + header.FrameLength();
    }
    if (layer == MpegAudioHeader::Layer3) return MediaMp3;
    return layer == MpegAudioHeader::LayerReserved ? 0 : MediaMpegAudio;
}

}  // namespace zan
