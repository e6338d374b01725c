#include <algorithm>
#include <vector>

#include "formats/MpegAudioHeader.h"
#include "io/ByteView.h"
#include "io/Readers.h"
#include "parsers/audio/Id3Tags.h"
#include "parsers/audio/Mp3Parser.h"

namespace zan {
namespace {

// Leading zero bytes are looked through up to this many bytes: a file that
// is zeros for longer is not taken for MPEG audio found behind them.
constexpr uint64_t kMaxLeadingZeros = 1u << 20;

// Offset of the first nonzero byte (the end of the source when it is zeros
// throughout, or the limit when the zeros run past it).
uint64_t SkipLeadingZeros(SourceHandle& src) {
    ByteView zeros(src, 0, kMaxLeadingZeros);
    uint8_t chunk[4096];
    while (!zeros.AtEnd()) {
        const uint64_t start = zeros.Position();
        const size_t got = zeros.ReadSome(chunk, sizeof chunk);
        if (got == 0) break;
        for (size_t i = 0; i < got; ++i) {
            if (chunk[i] != 0) return start + i;
        }
    }
    return zeros.Position();
}

}  // namespace

// Past leading zeros and ID3v2 tags, three frame headers found one after
// the other, each a frame length past the last, all of the same layer:
// Layer III gives MP3, Layers I and II MPEG audio.
MediaTypeCode DetectMpegAudio(SourceHandle& src, const char16_t*) {
    const Id3v2Run tags = WalkId3v2Tags(ByteView(src, SkipLeadingZeros(src), src.GetSize()), nullptr);
    if (!tags.complete) return 0;
    ByteView audio(src, tags.end, src.GetSize());
    if (audio.AtEnd()) return 0;
    const std::vector<uint8_t> window = audio.Bytes(static_cast<size_t>(std::min<uint64_t>(Mp3Parser::kWindowSize, audio.Left())));
    if (window.empty()) return 0;
    const std::span<const uint8_t> bytes(window);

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
