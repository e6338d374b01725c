#include "formats/AacConfig.h"

namespace zan {
namespace {

constexpr uint32_t kRates[13] = {96000, 88200, 64000, 48000, 44100, 32000, 24000,
                                 22050, 16000, 12000, 11025, 8000,  7350};

// Channels of each channel configuration (table 1.19 and its later
// amendments): 1 to 6 give 1 to 6 channels, 7 is 7.1 (eight); 8 to 10 are
// reserved; 11 is 6.1 (seven), 12 and 14 are 7.1 layouts with back or
// height speakers (eight), 13 is 22.2 (24); 15 is reserved.
constexpr uint16_t kChannels[16] = {0, 1, 2, 3, 4, 5, 6, 8, 0, 0, 0, 7, 8, 24, 8, 0};

constexpr uint32_t kObjectSbr = 5;
constexpr uint32_t kObjectPs = 29;

constexpr uint32_t kSyncExtensionSbr = 0x2B7;

uint32_t ReadObjectType(BitReader* br) {
    const uint32_t type = ReadBits(5, br);
    return type == 31 ? 32 + ReadBits(6, br) : type;
}

// samplingFrequencyIndex, or the explicit 24-bit frequency after index 15.
uint32_t ReadFrequency(BitReader* br) {
    const uint32_t index = ReadBits(4, br);
    return index == 15 ? ReadBits(24, br) : AacSampleRate(index);
}

// GASpecificConfig (clause 4.4.1) of the object types that use it, read
// only to reach what follows it; false for the other types and for a
// program config element (channel configuration 0), which is not stepped
// over.
bool SkipGaSpecificConfig(uint32_t objectType, uint32_t channelConfig, BitReader* br) {
    switch (objectType) {
        case 1: case 2: case 3: case 4: case 6: case 7:
        case 17: case 19: case 20: case 21: case 22: case 23: break;
        default: return false;
    }
    ReadBits(1, br);                     // frameLengthFlag
    if (ReadBits(1, br)) ReadBits(14, br);  // dependsOnCoreCoder, coreCoderDelay
    const uint32_t extensionFlag = ReadBits(1, br);
    if (channelConfig == 0) return false;
    if (objectType == 6 || objectType == 20) ReadBits(3, br);  // layerNr
    if (extensionFlag) {
        if (objectType == 22) ReadBits(5 + 11, br);  // numOfSubFrame, layer_length
        if (objectType == 17 || objectType == 19 || objectType == 20 || objectType == 23) ReadBits(3, br);
        ReadBits(1, br);  // extensionFlag3
    }
    // Error resilient types carry epConfig.
    if (objectType >= 17 && objectType <= 27) ReadBits(2, br);
    return !br->failed;
}

// Backward compatible SBR signalling: after the core configuration, a sync
// word 0x2B7, the extension object type (5) and sbrPresentFlag, then the
// extension sampling frequency. Decoders that know nothing of SBR stop
// before it and play the core. 0 when there is none.
uint32_t ReadSbrSyncExtension(BitReader* br, size_t configEnd) {
    if (configEnd < static_cast<size_t>(br->bitOffset) + 16) return 0;
    if (ReadBits(11, br) != kSyncExtensionSbr || ReadObjectType(br) != kObjectSbr || !ReadBits(1, br)) return 0;
    const uint32_t rate = ReadFrequency(br);
    return br->failed ? 0 : rate;
}

}  // namespace

uint32_t AacSampleRate(uint32_t index) { return index < 13 ? kRates[index] : 0; }

uint16_t AacChannelCount(uint32_t channelConfig) { return channelConfig < 16 ? kChannels[channelConfig] : 0; }

bool ReadAudioSpecificConfig(const uint8_t* bytes, size_t size, AacConfig* out) {
    if (bytes == nullptr || size < 2) return false;
    // BitReader cannot hand out the last bit of its buffer: one spare byte.
    uint8_t buffer[9] = {};
    const size_t n = size < 8 ? size : 8;
    for (size_t i = 0; i < n; ++i) buffer[i] = bytes[i];
    BitReader br(buffer, static_cast<int32_t>(n + 1));
    return ReadAudioSpecificConfig(&br, n * 8, out);
}

bool ReadAudioSpecificConfig(BitReader* br, size_t configEnd, AacConfig* out) {
    AacConfig config;
    config.objectType = ReadObjectType(br);
    config.samplesPerSec = ReadFrequency(br);
    const uint32_t channelConfig = ReadBits(4, br);
    // HE-AAC with explicit signalling: the extension frequency is the rate
    // the decoder puts out.
    if (config.objectType == kObjectSbr || config.objectType == kObjectPs) {
        const uint32_t extension = ReadFrequency(br);
        if (!br->failed && extension != 0) {
            config.samplesPerSec = extension;
            config.sbr = true;
        }
    }
    if (br->failed || config.objectType == 0 || config.samplesPerSec == 0) return false;
    if (!config.sbr && configEnd != 0 && SkipGaSpecificConfig(config.objectType, channelConfig, br)) {
        const uint32_t extension = ReadSbrSyncExtension(br, configEnd);
        if (extension != 0) {
            config.samplesPerSec = extension;
            config.sbr = true;
        }
    }
    config.channels = AacChannelCount(channelConfig);
    *out = config;
    return true;
}

}  // namespace zan
