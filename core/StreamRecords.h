// The host-visible stream records. Their layout is part of the binary
// interface and is checked here.
#pragma once

#include <cstddef>
#include <string_view>

#include "zanMediaInfo.h"

namespace zan {

using StreamInfo = ZanStreamInfo;
using StreamFormat = ZanStreamFormat;
using AudioFormat = ZanAudioFormat;
using VideoFormat = ZanVideoFormat;

enum StreamKind : uint32_t { StreamAudio = ZAN_STREAM_AUDIO, StreamVideo = ZAN_STREAM_VIDEO };

static_assert(sizeof(ZanAudioFormat) == 48);
static_assert(offsetof(ZanAudioFormat, formatTag) == 0);
static_assert(offsetof(ZanAudioFormat, channels) == 2);
static_assert(offsetof(ZanAudioFormat, samplesPerSec) == 4);
static_assert(offsetof(ZanAudioFormat, avgBytesPerSec) == 8);
static_assert(offsetof(ZanAudioFormat, blockAlign) == 12);
static_assert(offsetof(ZanAudioFormat, bitsPerSample) == 14);
static_assert(offsetof(ZanAudioFormat, extra) == 16);
static_assert(offsetof(ZanAudioFormat, bitRate) == 20);
static_assert(sizeof(ZanVideoFormat) == 48);
static_assert(offsetof(ZanVideoFormat, width) == 4);
static_assert(offsetof(ZanVideoFormat, height) == 8);
static_assert(offsetof(ZanVideoFormat, bitRate) == 12);
static_assert(offsetof(ZanVideoFormat, aspectX) == 16);
static_assert(offsetof(ZanVideoFormat, aspectY) == 20);
static_assert(offsetof(ZanVideoFormat, frameRate) == 24);
static_assert(sizeof(ZanStreamInfo) == 184);
static_assert(offsetof(ZanStreamInfo, codecName) == 4);
static_assert(offsetof(ZanStreamInfo, format) == 136);
static_assert(sizeof(ZanStreamFormat) == 56);
static_assert(offsetof(ZanStreamFormat, codecId) == 4);
static_assert(offsetof(ZanStreamFormat, format) == 8);

// A zero-filled record pair of the given kind.
struct StreamRecord {
    StreamInfo info{};
    StreamFormat format{};

    explicit StreamRecord(StreamKind kind) {
        info.kind = kind;
        format.kind = kind;
    }
    AudioFormat& InfoAudio() { return info.format.audio; }
    AudioFormat& FormatAudio() { return format.format.audio; }
    VideoFormat& InfoVideo() { return info.format.video; }
    VideoFormat& FormatVideo() { return format.format.video; }

    // Copies name into codecName, cut to the 65 characters that fit.
    void SetCodecName(std::u16string_view name);
    // Copies the same audio fields into both records' format blocks.
    void SetAudio(const AudioFormat& audio) {
        info.format.audio = audio;
        format.format.audio = audio;
    }
    void SetVideo(const VideoFormat& video) {
        info.format.video = video;
        format.format.video = video;
    }
};

}  // namespace zan
