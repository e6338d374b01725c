#include "MpegEngine.h"

#include "AudioHeaders.h"
#include "formats/MpegAudioHeader.h"
#include "io/Readers.h"

namespace zan::mxpar {
namespace {

// 90 kHz ticks to 100-nanosecond units.
uint64_t TicksTo100ns(uint64_t ticks) { return ticks * 1000 / 9; }

bool HasStreams(const Demuxed& d) {
    for (const Program& p : d.programs) {
        if (!p.video.empty() || !p.audio.empty()) return true;
    }
    return false;
}

// MPEG audio frames without a system layer; the duration from the first
// frame's bit rate over the file size.
bool DemuxAudioElementaryStream(std::span<const uint8_t> head, uint64_t fileSize, Demuxed* out,
                                uint64_t* duration100ns) {
    // A frame at the very start, confirmed by the next one of the same layer
    // (or reaching past the bytes read). The 12 sync bits alone are not
    // enough: an ADTS AAC header has them too, with the reserved layer 00,
    // and a search from there finds chance headers in the AAC data.
    if (head.size() < 4 || !IsMpegAudioCandidate(head.data())) return false;
    const MpegAudioHeader first(LoadBE32(head.data()));
    const size_t next = first.FrameLength();
    if (next == 0) return false;
    if (next + 4 <= head.size() &&
        (!IsMpegAudioCandidate(head.data() + next) ||
         MpegAudioHeader(LoadBE32(head.data() + next)).LayerBits() != first.LayerBits())) {
        return false;
    }
    auto stream = std::make_unique<ElementaryStream>(EsCodec::MpegAudio, 0xC0);
    stream->AddPayload(head.subspan(0, std::min<size_t>(head.size(), 64 * 1024)));
    stream->Describe();
    const AudioProperties& a = stream->Audio();
    if (a.sampleRate == 0) return false;
    *duration100ns = a.bitRate == 0 ? 0 : static_cast<uint64_t>(static_cast<double>(fileSize) * 8 * 1e7 / a.bitRate);
    Program program;
    program.number = 1;
    program.audio.push_back(0);
    out->streams.push_back(std::move(stream));
    out->programs.push_back(program);
    return true;
}

}  // namespace

std::unique_ptr<MpegEngine> MpegEngine::Open(EngineInput& input) {
    const uint64_t size = input.Size();
    if (size < 12) return nullptr;
    const bool whole = size <= uint64_t{kHeadBytes} + kTailBytes;
    const std::vector<uint8_t> head = input.ReadRange(0, whole ? static_cast<uint32_t>(size) : kHeadBytes);
    const std::vector<uint8_t> tail = whole ? std::vector<uint8_t>{} : input.ReadRange(size - kTailBytes, kTailBytes);
    const std::span<const uint8_t> headBytes(head);
    const std::span<const uint8_t> tailBytes = whole ? headBytes : std::span<const uint8_t>(tail);

    // The layers in turn, each on a fresh result: transport stream, program
    // stream, MPEG video and MPEG audio without a system layer.
    auto engine = std::make_unique<MpegEngine>();
    uint64_t esDuration = 0;
    const auto tryLayer = [&](auto demux) {
        engine->demuxed_ = Demuxed{};
        return demux(engine->demuxed_) && HasStreams(engine->demuxed_);
    };
    const bool read =
        tryLayer([&](Demuxed& d) { return DemuxTransportStream(headBytes, tailBytes, &d); }) ||
        tryLayer([&](Demuxed& d) { return DemuxProgramStream(headBytes, tailBytes, &d); }) ||
        tryLayer([&](Demuxed& d) { return DemuxVideoElementaryStream(headBytes, size, &d, &esDuration); }) ||
        tryLayer([&](Demuxed& d) { return DemuxAudioElementaryStream(headBytes, size, &d, &esDuration); });
    if (!read) return nullptr;
    engine->duration_ = esDuration != 0 ? esDuration : TicksTo100ns(engine->demuxed_.Ticks());
    return engine;
}

const Program* MpegEngine::ProgramAt(int32_t index) const {
    if (index < 0 || static_cast<size_t>(index) >= demuxed_.programs.size()) return nullptr;
    return &demuxed_.programs[static_cast<size_t>(index)];
}

size_t MpegEngine::VideoCount(int32_t program) const {
    const Program* p = ProgramAt(program);
    return p == nullptr ? 0 : p->video.size();
}

size_t MpegEngine::AudioCount(int32_t program) const {
    const Program* p = ProgramAt(program);
    return p == nullptr ? 0 : p->audio.size();
}

const ElementaryStream* MpegEngine::Video(int32_t program, int32_t stream) const {
    const Program* p = ProgramAt(program);
    if (p == nullptr || stream < 0 || static_cast<size_t>(stream) >= p->video.size()) return nullptr;
    return demuxed_.streams[p->video[static_cast<size_t>(stream)]].get();
}

const ElementaryStream* MpegEngine::Audio(int32_t program, int32_t stream) const {
    const Program* p = ProgramAt(program);
    if (p == nullptr || stream < 0 || static_cast<size_t>(stream) >= p->audio.size()) return nullptr;
    return demuxed_.streams[p->audio[static_cast<size_t>(stream)]].get();
}

size_t MpegEngine::SubtitleCount(int32_t program) const {
    const Program* p = ProgramAt(program);
    return p == nullptr ? 0 : p->subtitles.size();
}

const SubtitleStream* MpegEngine::Subtitle(int32_t program, int32_t stream) const {
    const Program* p = ProgramAt(program);
    if (p == nullptr || stream < 0 || static_cast<size_t>(stream) >= p->subtitles.size()) return nullptr;
    return &demuxed_.subtitles[p->subtitles[static_cast<size_t>(stream)]];
}

}  // namespace zan::mxpar
