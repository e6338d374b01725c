#include "parsers/audio/AacParser.h"

#include <algorithm>

#include "formats/AacConfig.h"
#include "formats/AdtsHeader.h"
#include "io/ByteView.h"
#include "io/CodecIds.h"
#include "io/Saturate.h"

namespace zan {
namespace {

// The 7-byte header at an offset of the file.
bool ReadHeaderAt(ByteView& file, uint64_t offset, AdtsHeader* out) {
    uint8_t b[AdtsHeader::kSize];
    if (!file.Seek(offset) || !file.Read(b, sizeof b)) return false;
    *out = AdtsHeader::Parse(b);
    return true;
}

// The checks of the first two headers: sync, layer 0, and the Main or LC
// profile. A frame shorter than its own header cannot be stepped over.
bool IsFirstHeaderValid(const AdtsHeader& h) {
    return h.sync && h.layer == 0 && h.profile <= 1 && h.frameLength >= AdtsHeader::kSize;
}

}  // namespace

AacParser::AacParser(SourceHandle* src) : MediaParser(src) {
    SetBool(KeySeekable, 1);
    SetU32(KeyMediaType, 0);
}

uint32_t AacParser::LoadFile() {
    ByteView file(*source);
    const uint64_t fileSize = file.Size();
    if (fileSize < 8) return ZAN_E_FAIL;

    AdtsHeader header;
    if (!ReadHeaderAt(file, 0, &header) || !IsFirstHeaderValid(header)) return ZAN_E_FAIL;
    uint64_t frameStart = header.frameLength;
    if (!ReadHeaderAt(file, frameStart, &header) || !IsFirstHeaderValid(header)) return ZAN_E_FAIL;
    const uint32_t rate = header.SampleRate();
    // ADTS uses the configurations of the AudioSpecificConfig: 7 is 7.1.
    const uint32_t channels = AacChannelCount(header.channelConfig);

    // Walk: the blocks of the second and every later frame. Layer and
    // profile are not tested past the second header; the walk ends at the
    // end of the file, a header cut short, a lost sync or a frame too short
    // to hold its header (so every step moves on by 7 bytes at least).
    // Coded bytes are summed over the same frames.
    blocks = header.rawBlocks;
    uint64_t codedBytes = std::min<uint64_t>(header.frameLength, fileSize - frameStart);
    for (;;) {
        frameStart += header.frameLength;
        if (frameStart >= fileSize) break;
        if (!ReadHeaderAt(file, frameStart, &header) || !header.sync || header.frameLength < AdtsHeader::kSize) break;
        blocks += header.rawBlocks;
        codedBytes += std::min<uint64_t>(header.frameLength, fileSize - frameStart);
    }

    if (rate == 0) return ZAN_E_FAIL;
    durationMs = SaturateToU32(1.024e10 / rate * static_cast<double>(blocks) * 0.0001);
    if (durationMs == 0) return ZAN_E_FAIL;

    // The wave format describes the decoded 16-bit PCM.
    AudioFormat wave{};
    wave.channels = static_cast<uint16_t>(channels);
    wave.samplesPerSec = rate;
    wave.bitsPerSample = 16;
    wave.blockAlign = static_cast<uint16_t>(channels * 16 / 8);
    wave.avgBytesPerSec = wave.blockAlign * rate;

    StreamRecord stream(StreamAudio);
    stream.info.format.audio = wave;
    stream.SetCodecName(u"ADTS AAC");
    stream.format.codecId = kCodecAdtsAac;
    stream.format.format.audio = wave;
    // The bit rate is the coded one: frame bytes over the time they play.
    const double seconds = static_cast<double>(blocks) * 1024 / rate;
    const uint32_t bitRate = SaturateToU32(static_cast<double>(codedBytes) * 8 / seconds);
    stream.format.format.audio.bitRate = bitRate;
    SetU32(KeyAudioBitRate, bitRate);
    AddStream(stream);
    SetU32(KeyMediaType, MediaAac);
    return ZAN_OK;
}

}  // namespace zan
