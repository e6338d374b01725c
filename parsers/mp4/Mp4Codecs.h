// Sample entry types outside the shared four-character code table: their
// codec names (and the codec id where the id table has one, 0 otherwise),
// and the configuration boxes of AC-3, E-AC-3, FLAC, ALAC and Opus.
#pragma once

#include <cstddef>
#include <cstdint>

namespace zan {

struct Mp4Codec {
    uint32_t type;  // FourCC("hvc1") form
    const char16_t* name;
    uint32_t codecId;
};

// Null for types the shared table answers.
const Mp4Codec* FindMp4Codec(uint32_t type);

// Channels and sample rate from a "dac3" payload (3 bytes) or the first
// independent substream of a "dec3" payload; false when too short or the
// sample rate code is reserved.
struct Ac3Config {
    uint32_t samplesPerSec = 0;
    uint16_t channels = 0;
    uint32_t bitRate = 0;  // "dac3": its bit rate code; "dec3": its data rate; 0 when not given
};
bool ReadDac3(const uint8_t* p, size_t size, Ac3Config* out);
bool ReadDec3(const uint8_t* p, size_t size, Ac3Config* out);

// Rate, channels and sample size from the configuration box of a lossless
// or Opus entry, whose 16.16 rate field cannot hold rates from 65536 Hz
// on (writers leave it 0 then); a 0 keeps the sample entry's value.
struct SoundConfig {
    uint32_t samplesPerSec = 0;
    uint16_t channels = 0;
    uint16_t bitsPerSample = 0;
    uint32_t bitRate = 0;  // ALAC's average bit rate; 0 when not given
};
// "dfLa": version and flags (4), then FLAC metadata blocks, the first of
// them STREAMINFO.
bool ReadDfla(const uint8_t* p, size_t size, SoundConfig* out);
// "alac" inside the "alac" entry: version and flags (4), then the
// ALACSpecificConfig (24 bytes).
bool ReadAlacConfig(const uint8_t* p, size_t size, SoundConfig* out);
// "dOps": the Opus header's fields after its magic; only the output
// channel count is taken, since Opus always decodes at 48 kHz.
bool ReadDops(const uint8_t* p, size_t size, SoundConfig* out);
inline constexpr uint32_t kOpusDecodingRate = 48000;

// The average bit rate of a "btrt" box (buffer size (4), maximum (4) and
// average (4) bit rate), else its maximum; 0 when neither is given.
uint32_t ReadBtrtBitRate(const uint8_t* p, size_t size);

// Sample entries of uncompressed (or companded) PCM, whose bit rate is
// what the sample size, channels and rate multiply to.
bool IsPcmEntry(uint32_t type);

// The decoder configuration's object type: MPEG-1/2 audio (0x69 MPEG-2
// audio, 0x6B MPEG-1 audio) rather than AAC (0x40, 0x66 to 0x68).
constexpr bool IsMpegAudioObjectType(uint8_t objectType) { return objectType == 0x69 || objectType == 0x6B; }

}  // namespace zan
