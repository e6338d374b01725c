#include "parsers/flash/FlvAudio.h"

#include "formats/AacConfig.h"
#include "formats/MpegAudioHeader.h"
#include "io/CodecIds.h"
#include "io/Readers.h"

namespace zan::flv {
namespace {

constexpr uint32_t kRates[4] = {5500, 11025, 22050, 44100};

struct SoundCodec {
    const char16_t* name;
    uint32_t id;
};

// Formats 7 and 8 are G.711 A-law and mu-law, 9 reserved, 11 Speex,
// 14 MP3 at 8 kHz, 15 device specific: none of them has a name here.
SoundCodec CodecOf(uint32_t format) {
    switch (format) {
        case 0:
        case 3: return {u"PCM", kCodecPcm};
        case 1: return {u"ADPCM", kCodecAdpcm};
        case 2: return {u"MPEG Layer-3", kCodecMpegLayer3};
        case 4:
        case 5:
        case 6: return {u"Nellymoser", kCodecNellymoser};
        case kSoundAac: return {u"AAC", kCodecAac};
        default: return {u"UnKnown", kCodecNone};
    }
}

// Formats whose rate is fixed by the format, whatever the rate code says
// (writers leave the code 0 for them): Nellymoser 16 kHz and 8 kHz mono,
// Speex (always 16 kHz), MP3 at 8 kHz.
uint32_t FixedRate(uint32_t format) {
    switch (format) {
        case 4: return 16000;
        case 5: return 8000;
        case 11: return 16000;
        case 14: return 8000;
        default: return 0;
    }
}

}  // namespace

AudioHeader ReadAudioFlags(uint8_t flags) {
    const uint32_t format = flags >> 4;
    const SoundCodec codec = CodecOf(format);
    AudioHeader h;
    h.codecName = codec.name;
    h.codecId = codec.id;
    const uint32_t fixed = FixedRate(format);
    h.samplesPerSec = fixed != 0 ? fixed : kRates[(flags >> 2) & 3u];
    h.bitsPerSample = (flags & 2u) ? 16 : 8;
    h.channels = (flags & 1u) ? 2 : 1;
    h.pcm = format == 0 || format == 3;
    return h;
}

bool ApplyAacSequenceHeader(const uint8_t* body, size_t size, AudioHeader* header) {
    if (size < 1 || body[0] != 0) return false;
    AacConfig config;
    if (!ReadAudioSpecificConfig(body + 1, size - 1, &config)) return false;
    header->samplesPerSec = config.samplesPerSec;
    if (config.channels != 0) header->channels = config.channels;
    return true;
}

bool ApplyMp3FrameHeader(uint8_t flags, const uint8_t* body, size_t size, AudioHeader* header) {
    const uint32_t format = flags >> 4;
    if ((format != 2 && format != 14) || size < 4 || !IsMpegAudioCandidate(body)) return false;
    const MpegAudioHeader frame(LoadBE32(body));
    header->samplesPerSec = frame.SampleRate();
    header->channels = static_cast<uint16_t>(frame.Channels());
    header->frameBitRate = frame.BitRateKbps() * 1000;
    return true;
}

AudioFormat AudioFormatOf(const AudioHeader& header) {
    AudioFormat a{};
    a.samplesPerSec = header.samplesPerSec;
    a.bitsPerSample = header.bitsPerSample;
    a.channels = header.channels;
    a.avgBytesPerSec = header.samplesPerSec * header.channels * header.bitsPerSample / 8;
    return a;
}

}  // namespace zan::flv
