#include "parsers/audio/AmrParser.h"

#include <cstring>

#include "io/ByteView.h"
#include "io/CodecIds.h"
#include "io/Readers.h"
#include "io/Saturate.h"

namespace zan {
namespace {

struct Magic {
    const char* text;
    uint32_t length;
    bool wideBand;
    bool multichannel;
};

constexpr Magic kMagics[] = {
    {"#!AMR\n", 6, false, false},
    {"#!AMR-WB\n", 9, true, false},
    {"#!AMR_MC1.0\n", 12, false, true},
    {"#!AMR-WB_MC1.0\n", 15, true, true},
};

// Bit rates of the codec modes and storage frame sizes (header byte
// included), by frame type. Narrow-band has 8 speech modes, wide-band 9.
constexpr uint32_t kNarrowBitRates[8] = {4750, 5150, 5900, 6700, 7400, 7950, 10200, 12200};
constexpr uint32_t kNarrowFrameBytes[8] = {13, 14, 16, 18, 20, 21, 27, 32};
constexpr uint32_t kWideBitRates[9] = {6600, 8850, 12650, 14250, 15850, 18250, 19850, 23050, 23850};
constexpr uint32_t kWideFrameBytes[9] = {18, 24, 33, 37, 41, 47, 51, 59, 61};

}  // namespace

int AmrMagicIndex(const uint8_t* bytes, size_t size) {
    for (int i = 0; i < 4; ++i) {
        const Magic& m = kMagics[i];
        if (size >= m.length && std::memcmp(bytes, m.text, m.length) == 0) return i;
    }
    return -1;
}

AmrParser::AmrParser(SourceHandle* src) : MediaParser(src) {
    SetBool(KeySeekable, 1);
    SetU32(KeyMediaType, 0);
}

uint32_t AmrParser::GetStreamInfo(uint32_t index, ZanStreamInfo* out) {
    if (index != 0) return ZAN_E_INVALIDARG;
    if (streams.empty()) return ZAN_E_POINTER;
    return MediaParser::GetStreamInfo(index, out);
}

uint32_t AmrParser::GetStreamFormat(uint32_t index, ZanStreamFormat* out) {
    if (index != 0) return ZAN_E_INVALIDARG;
    if (streams.empty()) return ZAN_E_POINTER;
    return MediaParser::GetStreamFormat(index, out);
}

uint32_t AmrParser::LoadFile() {
    ByteView file(*source);
    const uint64_t fileSize = file.Size();
    if (fileSize < kMagicBytes) return ZAN_E_FAIL;
    uint8_t head[kMagicBytes];
    if (!file.Read(head, sizeof head)) return ZAN_E_FAIL;
    const int index = AmrMagicIndex(head, sizeof head);
    if (index < 0) return ZAN_E_FAIL;
    const Magic& magic = kMagics[index];
    if (!file.Seek(magic.length)) return ZAN_E_FAIL;

    uint32_t channels = 1;
    if (magic.multichannel) channels = file.BE32() & 15;  // channel description, low 4 bits
    uint8_t frameHeader = 0;
    if (!file.Read(&frameHeader, 1)) return ZAN_E_FAIL;  // no frame at all
    const uint32_t frameType = (frameHeader >> 3) & 15;
    // Comfort noise and no-data frames (narrow-band 8 to 15, wide-band 9 to
    // 15) carry no mode: the file loads without a stream.
    if (frameType >= (magic.wideBand ? 9u : 8u)) return ZAN_OK;

    const uint32_t bitRate = magic.wideBand ? kWideBitRates[frameType] : kNarrowBitRates[frameType];
    const uint32_t frameBytes = magic.wideBand ? kWideFrameBytes[frameType] : kNarrowFrameBytes[frameType];

    AudioFormat wave{};
    wave.channels = static_cast<uint16_t>(channels);
    wave.samplesPerSec = magic.wideBand ? 16000 : 8000;
    wave.avgBytesPerSec = static_cast<uint32_t>(bitRate * 0.125);
    wave.bitsPerSample = static_cast<uint16_t>(magic.wideBand ? bitRate * 0.0000625 : bitRate * 0.000125);
    wave.blockAlign = static_cast<uint16_t>(wave.bitsPerSample * channels / 8);

    // Frames the file would hold at the first frame's size, 50 per second;
    // the magic line is counted in the size.
    const auto sizeLow = static_cast<uint32_t>(fileSize);
    durationMs = SaturateToU32(sizeLow / (frameBytes * 50.0) * 1000.0);

    StreamRecord stream(StreamAudio);
    stream.info.format.audio = wave;
    stream.SetCodecName(magic.wideBand ? u"AMR-WB" : u"AMR");
    stream.format.codecId = kCodecAmr;
    stream.format.format.audio = wave;
    stream.format.format.audio.bitRate = bitRate;
    AddStream(stream);
    SetU32(KeyAudioBitRate, bitRate);
    SetU32(KeyMediaType, MediaAmr);
    return ZAN_OK;
}

}  // namespace zan
