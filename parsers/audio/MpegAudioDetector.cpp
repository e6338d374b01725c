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

// Frames of one stream keep their version, layer and sample rate.
bool SameStream(const MpegAudioHeader& a, const MpegAudioHeader& b) {
    return a.VersionBits() == b.VersionBits() && a.LayerBits() == b.LayerBits() &&
           a.SampleRateIndex() == b.SampleRateIndex();
}

// Where the audio starts (right after leading zeros and ID3v2 tags), three
// frame headers of one layer found in order, each searched from where the
// last frame ends; the layer, or LayerReserved when there are fewer.
uint32_t LayerOfFramesFromTheStart(std::span<const uint8_t> bytes) {
    uint32_t layer = MpegAudioHeader::LayerReserved;
    size_t p = 0;
    for (int frame = 0; frame < 3; ++frame) {
        const size_t c = FindMpegAudioFrame(bytes, p);
        if (c == kNoFrame) return MpegAudioHeader::LayerReserved;
        const MpegAudioHeader header(LoadBE32(bytes.data() + c));
        if (frame == 0) {
            layer = header.LayerBits();
        } else if (header.LayerBits() != layer) {
            return MpegAudioHeader::LayerReserved;
        }
        p = c + header.FrameLength();
    }
    return layer;
}

// Away from the start, three candidate headers in order turn up by chance
// in most compressed data (packages, compound files, Ogg and RealMedia
// pages, transport packets): there the audio must show this many frames of
// one stream, each header exactly where the frame before it ends.
constexpr int kChainedFramesAwayFromStart = 8;

bool ChainedFramesAt(std::span<const uint8_t> bytes, size_t at) {
    const MpegAudioHeader first(LoadBE32(bytes.data() + at));
    size_t p = at;
    for (int frame = 0; frame < kChainedFramesAwayFromStart; ++frame) {
        if (p > bytes.size() - 4 || !IsMpegAudioCandidate(bytes.data() + p)) return false;
        const MpegAudioHeader header(LoadBE32(bytes.data() + p));
        if (!SameStream(first, header)) return false;
        p += header.FrameLength();
    }
    return true;
}

// The layer of the first chain of frames anywhere in the window, or
// LayerReserved when there is none.
uint32_t LayerOfChainedFrames(std::span<const uint8_t> bytes, size_t from) {
    if (ChainedFramesAt(bytes, from)) return MpegAudioHeader(LoadBE32(bytes.data() + from)).LayerBits();
    return MpegAudioHeader::LayerReserved;
}

}  // namespace

// Past leading zeros and ID3v2 tags, the audio's frame headers: three in
// order when the first one is where the audio starts, a chain of four
// elsewhere in the first window. Layer III gives MP3, Layers I and II MPEG
// audio.
MediaTypeCode DetectMpegAudio(SourceHandle& src, const char16_t*) {
    const Id3v2Run tags = WalkId3v2Tags(ByteView(src, SkipLeadingZeros(src), src.GetSize()), nullptr);
    if (!tags.complete) return 0;
    ByteView audio(src, tags.end, src.GetSize());
    if (audio.AtEnd()) return 0;
    const std::vector<uint8_t> window = audio.Bytes(static_cast<size_t>(std::min<uint64_t>(Mp3Parser::kWindowSize, audio.Left())));
    if (window.empty()) return 0;
    const std::span<const uint8_t> bytes(window);

    const size_t first = FindMpegAudioFrame(bytes, 0);
    if (first == kNoFrame) return 0;
    const uint32_t layer = first == 0 ? LayerOfFramesFromTheStart(bytes) : LayerOfChainedFrames(bytes, first);
    if (layer == MpegAudioHeader::Layer3) return MediaMp3;
    return layer == MpegAudioHeader::LayerReserved ? 0 : MediaMpegAudio;
}

}  // namespace zan
