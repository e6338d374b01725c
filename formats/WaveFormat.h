// The wave format block of RIFF files (WAV "fmt " chunks, AVI "strf" of
// audio streams) and of ASF audio streams, all little-endian: u16 format
// tag, u16 channels, u32 samples per second, u32 average bytes per second,
// u16 block align, u16 bits per sample (16 bytes), then in WAVEFORMATEX a
// u16 count of extra bytes and the extra bytes themselves. It fills the
// audio format of a stream record.
#pragma once

#include <cstddef>
#include <cstdint>

#include "io/ByteView.h"
#include "zanMediaInfo.h"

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

// The header in the 16 bytes at p.
ZanAudioFormat LoadWaveFormat(const uint8_t* p);

// The header at the view's position, field by field: a field the view
// does not hold whole reads as 0, and so does every field after it.
ZanAudioFormat ReadWaveFormat(ByteView& view);

// The format tag that names the codec: for an extensible header the
// sub-format's (when the `size` bytes at p hold it), else the header's own.
uint16_t CodecFormatTag(const uint8_t* p, size_t size);

struct WaveCodec {
    const char16_t* name;
    uint32_t codecId;
};

// Name and codec id of a format tag (as CodecFormatTag gives it). IEEE
// float, which the wave tag table leaves out, is "PCM Float" with the id
// of the float width.
WaveCodec WaveCodecOf(uint16_t codecTag, uint16_t bitsPerSample);

}  // namespace zan
