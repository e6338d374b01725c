// The 16-byte wave format header of RIFF files (WAV "fmt " chunks, AVI
// "strf" of audio streams): u16 format tag, u16 channels, u32 samples per
// second, u32 average bytes per second, u16 block align, u16 bits per
// sample, all little-endian. It fills the audio format of a stream record.
#pragma once

#include <cstddef>

#include "core/StreamRecords.h"
#include "io/ByteView.h"
#include "io/CodecIds.h"
#include "io/CodecTables.h"
#include "io/Readers.h"

namespace zan {

inline constexpr uint32_t kWaveFormatHeaderSize = 16;
// WAVE_FORMAT_EXTENSIBLE: the header, u16 extra size (22 or more), u16
// valid bits per sample, u32 channel mask, then a 16-byte sub-format GUID
// whose first two bytes (little-endian) are the real format tag.
inline constexpr uint16_t kWaveFormatExtensible = 0xFFFE;
inline constexpr size_t kExtensibleSubFormatOffset = 24;
inline constexpr size_t kExtensibleHeaderSize = 40;
inline constexpr uint16_t kWaveFormatPcm = 1;
inline constexpr uint16_t kWaveFormatIeeeFloat = 3;
// The header without its bits per sample (WAVEFORMAT of early files).
inline constexpr uint32_t kWaveFormatRatesSize = 14;

inline AudioFormat LoadWaveFormat(const uint8_t* p) {
    AudioFormat a{};
    a.formatTag = LoadLE16(p + 0);
    a.channels = LoadLE16(p + 2);
    a.samplesPerSec = LoadLE32(p + 4);
    a.avgBytesPerSec = LoadLE32(p + 8);
    a.blockAlign = LoadLE16(p + 12);
    a.bitsPerSample = LoadLE16(p + 14);
    return a;
}

// Reads the header at the view's position; bytes the view does not hold
// read as 0.
inline AudioFormat ReadWaveFormat(ByteView& view) {
    uint8_t bytes[kWaveFormatHeaderSize] = {};
    view.ReadSome(bytes, sizeof bytes);
    return LoadWaveFormat(bytes);
}

// The format tag that names the codec: for an extensible header the
// sub-format's (when the `size` bytes at p hold it), else the header's own.
inline uint16_t CodecFormatTag(const uint8_t* p, size_t size) {
    const uint16_t tag = LoadLE16(p);
    if (tag != kWaveFormatExtensible || size < kExtensibleSubFormatOffset + 2) return tag;
    if (LoadLE16(p + kWaveFormatHeaderSize) < kExtensibleHeaderSize - kWaveFormatHeaderSize - 2) return tag;
    return LoadLE16(p + kExtensibleSubFormatOffset);
}

struct WaveCodec {
    const char16_t* name;
    uint32_t codecId;
};

// Name and codec id of a format tag (as CodecFormatTag gives it). IEEE
// float, which the wave tag table leaves out, is "PCM Float" with the id
// of the float width.
inline WaveCodec WaveCodecOf(uint16_t codecTag, uint16_t bitsPerSample) {
    if (codecTag == kWaveFormatIeeeFloat) {
        return {u"PCM Float", bitsPerSample == 64 ? kCodecFloat64 : bitsPerSample == 32 ? kCodecFloat32 : kCodecNone};
    }
    return {WaveTagName(codecTag), WaveTagCodecId(codecTag)};
}

}  // namespace zan
