// What the engine reports for one elementary stream, and the media subtype
// GUIDs it reports them with.
#pragma once

#include <cstdint>

#include "formats/ColourDescription.h"
#include "zanMediaInfo.h"

namespace zan::mxpar {

// In-memory GUID layout: Data1 little-endian and so on.
constexpr ZanGuid MakeGuid(uint32_t d1, uint16_t d2, uint16_t d3, uint8_t b0, uint8_t b1, uint8_t b2, uint8_t b3,
                           uint8_t b4, uint8_t b5, uint8_t b6, uint8_t b7) {
    return ZanGuid{d1, d2, d3, {b0, b1, b2, b3, b4, b5, b6, b7}};
}
// The subtype of a four-character code or wave format tag: XXXXXXXX-0000-0010-8000-00AA00389B71.
constexpr ZanGuid FourCCGuid(uint32_t code) {
    return MakeGuid(code, 0x0000, 0x0010, 0x80, 0x00, 0x00, 0xAA, 0x00, 0x38, 0x9B, 0x71);
}

namespace subtype {
inline constexpr ZanGuid kMpeg1Payload = MakeGuid(0xE436EB81, 0x524F, 0x11CE, 0x9F, 0x53, 0x00, 0x20, 0xAF, 0x0B, 0xA7, 0x70);
inline constexpr ZanGuid kMpeg2Video = MakeGuid(0xE06D8026, 0xDB46, 0x11CF, 0xB4, 0xD1, 0x00, 0x80, 0x5F, 0x6C, 0xBB, 0xEA);
inline constexpr ZanGuid kVc1 = MakeGuid(0x629B40AD, 0xAD74, 0x4EF4, 0xA9, 0x85, 0xF0, 0xC8, 0xD9, 0x2E, 0x5E, 0xCA);
inline constexpr ZanGuid kH264 = MakeGuid(0x6F29D2AD, 0xE130, 0x45AA, 0xB4, 0x2F, 0xF6, 0x23, 0xAD, 0x35, 0x4A, 0x90);
inline constexpr ZanGuid kMpeg4Video = FourCCGuid(0x5634504D);  // "MP4V"
inline constexpr ZanGuid kHevc = FourCCGuid(0x43564548);        // "HEVC"

inline constexpr ZanGuid kMpeg1AudioPayload = FourCCGuid(0x00000050);
inline constexpr ZanGuid kMpeg2Audio = MakeGuid(0xE06D802B, 0xDB46, 0x11CF, 0xB4, 0xD1, 0x00, 0x80, 0x5F, 0x6C, 0xBB, 0xEA);
inline constexpr ZanGuid kLatmAac = MakeGuid(0x9A4BA8AE, 0x83A0, 0x4994, 0xA6, 0x70, 0x12, 0xEC, 0x1E, 0x63, 0x6F, 0x6A);
inline constexpr ZanGuid kAc3 = MakeGuid(0xE06D802C, 0xDB46, 0x11CF, 0xB4, 0xD1, 0x00, 0x80, 0x5F, 0x6C, 0xBB, 0xEA);
inline constexpr ZanGuid kEac3 = MakeGuid(0x71CFA727, 0x37E4, 0x404A, 0xAE, 0xC0, 0x34, 0x84, 0x25, 0x32, 0xEF, 0xF7);
inline constexpr ZanGuid kAdtsAac = FourCCGuid(0x000000FF);
inline constexpr ZanGuid kDts = FourCCGuid(0x00002001);
inline constexpr ZanGuid kDvdLpcm = MakeGuid(0xE06D8032, 0xDB46, 0x11CF, 0xB4, 0xD1, 0x00, 0x80, 0x5F, 0x6C, 0xBB, 0xEA);
inline constexpr ZanGuid kBdLpcm = MakeGuid(0x697AD091, 0x7F64, 0x43CC, 0x86, 0xB0, 0x5D, 0x19, 0x0A, 0x37, 0x2E, 0x2E);
}  // namespace subtype

// Wave format tags of the WAVEFORMATEX the engine writes.
enum : uint16_t {
    kWaveTagPcm = 0x0001,
    kWaveTagMpeg = 0x0050,
    kWaveTagMpegLayer3 = 0x0055,
    kWaveTagAac = 0x00FF,
    kWaveTagAc3 = 0x2000,
    kWaveTagDts = 0x2001,
};

struct VideoProperties {
    uint32_t width = 0;
    uint32_t height = 0;
    double frameRate = 0;
    uint32_t bitRate = 0;
    uint32_t aspectX = 0;  // display aspect ratio, 0:0 when unknown
    uint32_t aspectY = 0;
    ZanGuid subtype{};
    uint32_t bitDepth = 0;  // luma bits, 0 when the header does not say
    ColourDescription colour;
};

struct AudioProperties {
    uint16_t formatTag = 0;
    uint32_t channels = 0;
    uint32_t sampleRate = 0;
    uint32_t bitsPerSample = 0;  // PCM sample size; 16 for coded audio
    uint32_t bitRate = 0;
    uint32_t frameSamples = 0;  // samples per coded frame, 0 when not fixed
    ZanGuid subtype{};
    uint32_t mpegHeader = 0;  // MPEG audio: the first frame header, else 0

    // The 18-byte WAVEFORMATEX: tag, channels, rate, bytes per second,
    // block align, bits per sample, extra size 0.
    void WriteWaveFormat(uint8_t* out) const;
};

}  // namespace zan::mxpar
