/*
 * Describes a DV file from its first frame and its size. LoadFile reads the frame's profile,
 * divides the file size by the fixed frame size, and publishes one video stream and one PCM stream
 * for each stereo pair. The media type is set last, once all else is in place.
 */
#include "parsers/dv/DvParser.h"

#include <algorithm>

#include "core/FactRecorder.h"
#include "core/StreamKeys.h"
#include "formats/DvFrame.h"
#include "io/ByteView.h"
#include "io/CodecIds.h"
#include "io/Saturate.h"

namespace zan {
namespace {

constexpr uint16_t kWavePcm = 1;
// DV sound reaches a host as 16-bit samples, the 12-bit non-linear kind
// included, as decoders put it out.
constexpr uint16_t kSampleBits = 16;
constexpr uint32_t kVideoBitDepth = 8;

StreamRecord VideoRecord(const dv::FrameInfo& frame) {
    StreamRecord r(StreamVideo);
    r.SetCodecName(u"DV");
    r.format.codecId = kCodecDv;
    VideoFormat v{};
    v.width = frame.profile.width;
    v.height = frame.profile.height;
    v.bitRate = frame.profile.bitRate;
    // This is the shape of the whole picture, not of one sample.
    v.aspectX = frame.wide ? 16 : 4;
    v.aspectY = frame.wide ? 9 : 3;
    v.frameRate = static_cast<double>(frame.profile.rateNum) / frame.profile.rateDen;
    r.SetVideo(v);
    return r;
}

StreamRecord AudioRecord(const dv::AudioSource& source) {
    StreamRecord r(StreamAudio);
    r.SetCodecName(u"PCM");
    r.format.codecId = kCodecPcm;
    AudioFormat a{};
    a.formatTag = kWavePcm;
    a.channels = 2;
    a.samplesPerSec = source.sampleRate;
    a.bitsPerSample = kSampleBits;
    // Two channels of 2 bytes make 4 bytes; at 48000 Hz that is 192000 bytes or 1536000 bits a
    // second.
    a.blockAlign = 4;
    a.avgBytesPerSec = source.sampleRate * 4;
    r.SetAudio(a);
    r.FormatAudio().bitRate = a.avgBytesPerSec * 8;
    return r;
}

}  // namespace

DvParser::DvParser(SourceHandle* src) : MediaParser(src) {
    // A failed LoadFile returns before it sets any key, so these starting values then remain.
    SetU32(KeyMediaType, 0);
    SetBool(KeyHasAudio, 0);
    SetBool(KeyHasVideo, 0);
    SetBool(KeySeekable, 1);
}

uint32_t DvParser::LoadFile() {
    if (source == nullptr) return ZAN_E_FAIL;
    ByteView file(*source);
    const std::vector<uint8_t> head = file.Bytes(static_cast<size_t>(std::min<uint64_t>(file.Size(), 2 * dv::kSequenceSize)));
    const auto frame = dv::ReadFrame(head);
    if (!frame) return ZAN_E_FAIL;

    const dv::Profile& p = frame->profile;
    const uint64_t frames = file.Size() / p.frameBytes;
    // Multiplying first keeps the fraction of the rate: 300 frames at 30000/1001 give 10010 ms. An
    // incomplete frame at the end was already dropped by the division above.
    durationMs = SaturateToU32(frames * 1000 * p.rateDen / p.rateNum);

    const StreamRecord video = VideoRecord(*frame);
    AddStream(video);
    SetVideoStreamKeys(attributes, video);
    SetU32(KeyFrameCount, SaturateToU32(frames));
    FactRecorder facts(attributes);
    facts.BitDepth(0, kVideoBitDepth);
    facts.ChromaSubsampling(0, p.chroma);
    if (frame->audio) {
        const StreamRecord audio = AudioRecord(*frame->audio);
        // The pairs share one sample rate, so one record serves them all.
        for (uint32_t i = 0; i < frame->audio->Pairs(); ++i) AddStream(audio);
        SetAudioStreamKeys(attributes, audio);
    }
    SetU32(KeyDuration, durationMs);
    SetU32(KeyMediaType, MediaDv);
    return ZAN_OK;
}

}  // namespace zan
