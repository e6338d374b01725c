#include "parsers/codec/AacConfig.h"

#include "io/BitReader.h"

namespace zan {
namespace {

constexpr uint32_t kRates[13] = {96000, 88200, 64000, 48000, 44100, 32000, 24000,
                                 22050, 16000, 12000, 11025, 8000,  7350};

// Channel configurations 1 to 7 (table 1.19); 7 is 7.1, eight channels.
constexpr uint16_t kChannels[8] = {0, 1, 2, 3, 4, 5, 6, 8};

constexpr uint32_t kObjectSbr = 5;
constexpr uint32_t kObjectPs = 29;

uint32_t ReadObjectType(BitReader* br) {
    const uint32_t type = ReadBits(5, br);
    return type == 31 ? 32 + ReadBits(6, br) : type;
}

// samplingFrequencyIndex, or the explicit 24-bit frequency after index 15.
uint32_t ReadFrequency(BitReader* br) {
    const uint32_t index = ReadBits(4, br);
    return index == 15 ? ReadBits(24, br) : AacSampleRate(index);
}

}  // namespace

uint32_t AacSampleRate(uint32_t index) { return index < 13 ? kRates[index] : 0; }

bool ReadAudioSpecificConfig(const uint8_t* bytes, size_t size, AacConfig* out) {
    if (bytes == nullptr || size < 2) return false;
    // BitReader cannot hand out the last bit of its buffer: one spare byte.
    uint8_t buffer[9] = {};
    const size_t n = size < 8 ? size : 8;
    for (size_t i = 0; i < n; ++i) buffer[i] = bytes[i];
    BitReader br(buffer, static_cast<int32_t>(n + 1));
    AacConfig config;
    config.objectType = ReadObjectType(&br);
    config.samplesPerSec = ReadFrequency(&br);
    const uint32_t channelConfig = ReadBits(4, &br);
    // HE-AAC with explicit signalling: the extension frequency is the rate
    // the decoder puts out.
    if (config.objectType == kObjectSbr || config.objectType == kObjectPs) {
        const uint32_t extension = ReadFrequency(&br);
        if (!br.failed && extension != 0) config.samplesPerSec = extension;
    }
    if (br.failed || config.objectType == 0 || config.samplesPerSec == 0) return false;
    config.channels = channelConfig < 8 ? kChannels[channelConfig] : 0;
    *out = config;
    return true;
}

}  // namespace zan
