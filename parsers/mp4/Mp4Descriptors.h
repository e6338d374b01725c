// Codec configuration inside sample descriptions: the MPEG-4 elementary
// stream descriptor of an "esds" box (ISO/IEC 14496-1 descriptors) and
// the MPEG-4 Visual profile in its decoder specific information. All of them
// read bytes already in memory. The AVC configuration record of an "avcC"
// box is read by the shared H.264 code (parsers/codec/AvcConfig.h).
#pragma once

#include <cstddef>
#include <cstdint>

#include "core/AttributeStore.h"
#include "io/ByteCursor.h"
#include "parsers/codec/AvcConfig.h"

namespace zan {

// Descriptor length in the expandable form: up to 4 bytes of 7 bits each,
// most significant first, a set top bit announcing another byte.
bool ReadDescriptorLength(ByteCursor& c, uint32_t* length);

struct DecoderConfig {
    uint8_t objectType = 0;
    uint8_t streamType = 0;
    uint32_t bufferSize = 0;
    uint32_t maxBitRate = 0;
    uint32_t avgBitRate = 0;

    // The average, or the maximum when no average is given.
    uint32_t BitRate() const { return avgBitRate != 0 ? avgBitRate : maxBitRate; }
};

// From the first descriptor of an "esds" box (after its version and flags):
// the ES descriptor (tag 3) and its optional fields, then the decoder
// configuration descriptor (tag 4). False when a tag is not the one
// expected or the bytes end first; the cursor then stands where it stopped.
bool ReadEsDecoderConfig(ByteCursor& c, DecoderConfig* out);

struct AudioSpecificInfo {
    uint32_t samplesPerSec = 0;  // 0: keep the rate of the sample entry
    uint16_t channels = 0;
};

// After the decoder configuration of an audio stream: the decoder specific
// information (tag 5, 20 or 129) and in it the sampling frequency index
// and channel configuration of an AAC AudioSpecificConfig. False when the
// descriptor is another one or the values are not usable (escape index 15,
// channel configuration 0).
bool ReadAudioSpecificInfo(ByteCursor& c, AudioSpecificInfo* out);

// Looks for a visual object sequence start code (00 00 01 B0) in the bytes
// that follow the decoder configuration of an "mp4v" entry; the byte after
// it, the profile_and_level_indication, becomes attribute 200 and its name
// attribute 204. esdsSize is the size of the "esds" box.
void ReadMpeg4VisualProfile(const uint8_t* bytes, size_t size, uint64_t esdsSize, AttributeStore& attributes);

}  // namespace zan
