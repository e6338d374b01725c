// AAC's AudioSpecificConfig (ISO/IEC 14496-3 clause 1.6.2.1), as carried by
// an MP4 decoder specific descriptor or an FLV AAC sequence header: the
// audio object type, the sampling frequency and the channel configuration.
#pragma once

#include <cstddef>
#include <cstdint>

namespace zan {

// Samples per second of a sampling frequency index (table 1.18); 0 for the
// reserved indices 13 and 14 and the escape 15.
uint32_t AacSampleRate(uint32_t index);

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

}  // namespace zan
