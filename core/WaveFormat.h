// The 16-byte wave format header of RIFF files (WAV "fmt " chunks, AVI
// "strf" of audio streams): u16 format tag, u16 channels, u32 samples per
// second, u32 average bytes per second, u16 block align, u16 bits per
// sample, all little-endian.
#pragma once

#include "core/StreamRecords.h"
#include "io/Readers.h"

namespace zan {

inline constexpr uint32_t kWaveFormatHeaderSize = 16;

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

// Reads the header at the current position; bytes past the end read as 0.
inline AudioFormat ReadWaveFormat(SourceHandle& src) {
    uint8_t bytes[kWaveFormatHeaderSize];
    ReadPadded(src, bytes, sizeof bytes);
    return LoadWaveFormat(bytes);
}

}  // namespace zan
