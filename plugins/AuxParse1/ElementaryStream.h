// One elementary stream as the demuxers collect it: what the container
// says it is, the first bytes of its payload and its first time stamps;
// then what its header readers found.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "StreamProperties.h"
#include "VideoHeaders.h"

namespace zan::mxpar {

enum class EsCodec {
    Unknown,
    // Video; AnyVideo means the container does not say which (program
    // streams), so the payload decides.
    AnyVideo, Mpeg12Video, H264, Hevc, Vc1, Mpeg4Video,
    // Audio.
    MpegAudio, Ac3, Adts, Latm, Dts, DvdLpcm, BdLpcm,
};

inline bool IsVideoCodec(EsCodec c) { return c >= EsCodec::AnyVideo && c <= EsCodec::Mpeg4Video; }
inline bool IsAudioCodec(EsCodec c) { return c >= EsCodec::MpegAudio; }

// Time stamps are 33-bit counts of a 90 kHz clock.
inline constexpr uint64_t kTimeStampWrap = uint64_t{1} << 33;
// Ticks from first to last, across one wrap of the 33-bit counter.
inline uint64_t TicksBetween(uint64_t first, uint64_t last) {
    return last >= first ? last - first : last + kTimeStampWrap - first;
}

class ElementaryStream {
public:
    static constexpr size_t kMaxPayload = 512 * 1024;
    static constexpr size_t kMaxTimeStamps = 64;

    ElementaryStream(EsCodec codec, uint32_t id) : codec_(codec), id_(id) {}

    EsCodec Codec() const { return codec_; }
    bool IsVideo() const { return IsVideoCodec(codec_); }
    uint32_t Id() const { return id_; }  // PID, or stream id and sub-stream id

    // Adds PES payload bytes (kept up to kMaxPayload) and the packet's
    // presentation time stamp, if it has one.
    void AddPayload(std::span<const uint8_t> bytes);
    void AddTimeStamp(uint64_t pts);
    // A time stamp read at the tail of the file; the last kMaxTimeStamps are kept.
    void AddTailTimeStamp(uint64_t pts);
    const std::vector<uint64_t>& TailTimeStamps() const { return tailPts_; }
    // 90 kHz ticks one access unit (picture, audio frame, PES of PCM) lasts;
    // 0 when unknown. Valid after Describe.
    uint64_t FrameTicks() const;
    void SetLpcmInfo(uint8_t info) {
        lpcmInfo_ = info;
        haveLpcmInfo_ = true;
    }
    bool PayloadFull() const { return payload_.size() >= kMaxPayload; }
    // The first payload bytes, as collected (at most kMaxPayload).
    std::span<const uint8_t> Payload() const { return payload_; }
    const std::vector<uint64_t>& TimeStamps() const { return pts_; }

    // Runs the header reader of the stream's codec over the payload.
    void Describe();
    const VideoProperties& Video() const { return video_; }
    const AudioProperties& Audio() const { return audio_; }
    // The ISO 639-2 code of the stream's language descriptor; empty when none.
    void SetLanguage(std::string code) { language_ = std::move(code); }
    const std::string& Language() const { return language_; }

private:
    // Frame rate from the spacing of the first time stamps, for streams
    // whose header does not carry one.
    double FrameRateFromTimeStamps() const;

    EsCodec codec_;
    uint32_t id_;
    std::vector<uint8_t> payload_;
    std::vector<uint64_t> pts_;
    std::vector<uint64_t> tailPts_;
    size_t firstPesBytes_ = 0;
    uint8_t lpcmInfo_ = 0;
    bool haveLpcmInfo_ = false;
    VideoProperties video_;
    AudioProperties audio_;
    std::string language_;
};

}  // namespace zan::mxpar
