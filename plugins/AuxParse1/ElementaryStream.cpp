/*
 * Collects what a demuxer finds for one stream and then derives its properties and timing. Payload
 * and time stamps are added first; Describe then runs the matching header reader over the stored
 * bytes, and FrameTicks uses its result. The container's codec supplies a default subtype, so a
 * stream whose header is not found still has one.
 */
#include "ElementaryStream.h"

#include <algorithm>

#include "AudioHeaders.h"

namespace zan::mxpar {
namespace {

// The subtype a container's stream type gives, for streams whose header
// is not among the bytes read.
ZanGuid DefaultSubtype(EsCodec codec) {
    switch (codec) {
    case EsCodec::Mpeg12Video: return subtype::kMpeg2Video;
    case EsCodec::H264: return subtype::kH264;
    case EsCodec::Hevc: return subtype::kHevc;
    case EsCodec::Vc1: return subtype::kVc1;
    case EsCodec::Mpeg4Video: return subtype::kMpeg4Video;
    case EsCodec::MpegAudio: return subtype::kMpeg1AudioPayload;
    case EsCodec::Ac3: return subtype::kAc3;
    case EsCodec::Adts: return subtype::kAdtsAac;
    case EsCodec::Latm: return subtype::kLatmAac;
    case EsCodec::Dts: return subtype::kDts;
    case EsCodec::DvdLpcm: return subtype::kDvdLpcm;
    case EsCodec::BdLpcm: return subtype::kBdLpcm;
    default: return ZanGuid{};
    }
}

VideoKind KindOf(EsCodec codec, std::span<const uint8_t> payload) {
    switch (codec) {
    case EsCodec::Mpeg12Video: return VideoKind::Mpeg12;
    case EsCodec::H264: return VideoKind::H264;
    case EsCodec::Hevc: return VideoKind::Hevc;
    case EsCodec::Vc1: return VideoKind::Vc1;
    case EsCodec::Mpeg4Video: return VideoKind::Mpeg4;
    // Reached for AnyVideo, where only the payload can tell the coding.
    default: return SniffVideoKind(payload);
    }
}

}  // namespace

void ElementaryStream::AddPayload(std::span<const uint8_t> bytes) {
    // Remembers the full size of the first non-empty packet, which FrameTicks needs for PCM.
    if (firstPesBytes_ == 0) firstPesBytes_ = bytes.size();
    // The inner min keeps the unsigned subtraction from going below zero. With 524000 bytes
    // stored, 288 more fit and the rest of the packet is dropped.
    const size_t room = kMaxPayload - std::min(kMaxPayload, payload_.size());
    const size_t n = std::min(room, bytes.size());
    payload_.insert(payload_.end(), bytes.begin(), bytes.begin() + static_cast<std::ptrdiff_t>(n));
}

void ElementaryStream::AddTimeStamp(uint64_t pts) {
    if (pts_.size() < kMaxTimeStamps) pts_.push_back(pts);
}

void ElementaryStream::AddTailTimeStamp(uint64_t pts) {
    // Unlike the head list, which stops when full, this one drops its oldest entry, so the stamps
    // nearest the end of the file survive.
    if (tailPts_.size() >= kMaxTimeStamps) tailPts_.erase(tailPts_.begin());
    tailPts_.push_back(pts);
}

uint64_t ElementaryStream::FrameTicks() const {
    // Adding 0.5 rounds to the nearest tick: 24000/1001 frames a second is 3753.75 ticks and
    // becomes 3754.
    if (IsVideo()) return video_.frameRate > 0 ? static_cast<uint64_t>(90000 / video_.frameRate + 0.5) : 0;
    if (audio_.sampleRate == 0) return 0;
    // For example, 1536 samples at 48000 Hz last 2880 ticks.
    if (audio_.frameSamples != 0) return uint64_t{audio_.frameSamples} * 90000 / audio_.sampleRate;
    // PCM: the samples of one packet, taking the first packet as typical.
    const uint64_t sampleBytes = uint64_t{audio_.channels} * ((audio_.bitsPerSample + 7) / 8);
    if (audio_.formatTag != kWaveTagPcm || sampleBytes == 0) return 0;
    // Blu-ray packets start with a 4-byte header that holds no samples. A 964-byte packet of
    // 16-bit stereo has 960 / 4 = 240 samples, or 450 ticks at 48000 Hz.
    const size_t header = codec_ == EsCodec::BdLpcm ? 4 : 0;
    return firstPesBytes_ > header ? (firstPesBytes_ - header) / sampleBytes * 90000 / audio_.sampleRate : 0;
}

double ElementaryStream::FrameRateFromTimeStamps() const {
    if (pts_.size() < 3) return 0;
    // Reordered pictures arrive out of display order, so the stamps are sorted before the smallest
    // non-zero gap is taken: 0, 9009, 3003, 6006 gives 3003.
    std::vector<uint64_t> sorted = pts_;
    std::sort(sorted.begin(), sorted.end());
    uint64_t step = 0;
    for (size_t i = 1; i < sorted.size(); ++i) {
        const uint64_t d = sorted[i] - sorted[i - 1];
        if (d != 0 && (step == 0 || d < step)) step = d;
    }
    // A gap of more than a second is not taken for a frame length.
    if (step == 0 || step > 90000) return 0;
    // Snap to the 1001-based rates the common clocks give (3003 ticks is 29.97).
    const double rate = 90000.0 / static_cast<double>(step);
    // A step of 3753 or 3754 snaps to 24000/1001, while 3750 stays at exactly 24.
    for (double r : {24000.0 / 1001, 30000.0 / 1001, 60000.0 / 1001}) {
        if (rate > r - 0.01 && rate < r + 0.01) return r;
    }
    return rate;
}

void ElementaryStream::Describe() {
    const std::span<const uint8_t> bytes(payload_);
    if (IsVideo()) {
        // Starting afresh keeps values from an earlier call out of this result.
        video_ = VideoProperties{};
        video_.subtype = DefaultSubtype(codec_);
        ReadVideoHeader(KindOf(codec_, bytes), bytes, &video_);
        if (video_.frameRate == 0) video_.frameRate = FrameRateFromTimeStamps();
        return;
    }
    audio_ = AudioProperties{};
    audio_.subtype = DefaultSubtype(codec_);
    switch (codec_) {
    case EsCodec::MpegAudio: ReadMpegAudio(bytes, &audio_); break;
    case EsCodec::Ac3: ReadAc3(bytes, &audio_); break;
    case EsCodec::Adts:
        // Some muxers label LATM as ADTS and the other way round.
        if (!ReadAdts(bytes, &audio_)) ReadLatm(bytes, &audio_);
        break;
    case EsCodec::Latm:
        if (!ReadLatm(bytes, &audio_)) ReadAdts(bytes, &audio_);
        break;
    case EsCodec::Dts: ReadDts(bytes, &audio_); break;
    case EsCodec::DvdLpcm:
        // The info byte comes from the packet header through SetLpcmInfo, not from the payload.
        if (haveLpcmInfo_) ReadDvdLpcm(lpcmInfo_, &audio_);
        break;
    case EsCodec::BdLpcm: ReadBdLpcm(bytes, &audio_); break;
    default: break;
    }
}

}  // namespace zan::mxpar
