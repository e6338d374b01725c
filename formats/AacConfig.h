// AAC's AudioSpecificConfig (ISO/IEC 14496-3 clause 1.6.2.1), as carried by
// an MP4 decoder specific descriptor, a Matroska codec private block, an
// FLV AAC sequence header or the StreamMuxConfig of a LATM stream: the
// audio object type, the sampling frequency and the channel configuration.
#pragma once

#include <cstddef>
#include <cstdint>

#include "io/BitReader.h"

namespace zan {

// Samples per second of a sampling frequency index (table 1.18); 0 for the
// reserved indices 13 and 14 and the escape 15.
uint32_t AacSampleRate(uint32_t index);

// Channels of a channel configuration (table 1.19): 1 to 6 for 1 to 6, 8
// for 7 (7.1), 7 for 11 (6.1), 8 for 12 and 14 (7.1 layouts), 24 for 13
// (22.2); 0 for 0 (a program config element gives them) and for the
// reserved values 8 to 10 and 15.
uint16_t AacChannelCount(uint32_t channelConfig);

struct AacConfig {
    uint32_t objectType = 0;
    uint32_t samplesPerSec = 0;  // output rate: the SBR rate for HE-AAC
    uint16_t channels = 0;       // 0: given elsewhere (a program config element)
    // SBR signalled explicitly (object type 5 or 29, or the backward
    // compatible sync extension after the core configuration): then
    // samplesPerSec is the extension's rate, not the core's.
    bool sbr = false;
};

// False when the bytes end before the channel configuration, the object
// type is 0 (null) or the rate is reserved.
bool ReadAudioSpecificConfig(const uint8_t* bytes, size_t size, AacConfig* out);

// The same at the bit reader's position, for a configuration inside a
// larger structure. configEnd is the bit offset at which the configuration
// ends when the structure tells (the backward compatible SBR signalling is
// looked for up to it); 0 when it does not, and then nothing after the
// core configuration is read.
bool ReadAudioSpecificConfig(BitReader* br, size_t configEnd, AacConfig* out);

}  // namespace zan
