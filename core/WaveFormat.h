// The 16-byte wave format header of RIFF files (WAV "fmt " chunks, AVI
// "strf" of audio streams): u16 format tag, u16 channels, u32 samples per
// second, u32 average bytes per second, u16 block align, u16 bits per
// sample, all little-endian. It fills the audio format of a stream record.
#pragma once

#include "core/StreamRecords.h"
#include "io/ByteView.h"
#include "io/Readers.h"

namespace zan {

inline constexpr uint32_t kWaveFormatHeaderSize = 16;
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

}  // namespace zan
