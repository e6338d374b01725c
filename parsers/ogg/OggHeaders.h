// The identification packets of the logical streams an Ogg file may carry,
// decoded from the packet bytes (Vorbis goes through libvorbis instead).
// Each decoder returns nothing when the packet does not hold a whole header
// of its kind.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>

#include "parsers/tags/TagWriter.h"

namespace zan::ogg {

// The OGM stream header, little-endian, after the packet-type byte 0x01:
//
//   0  8  stream type: "video", "audio" or "text", NUL-padded
//   8  4  subtype: a video FourCC; for audio four hex digits of the wave tag
//  12  4  header size (56 plus any extra bytes)
//  16  8  time unit, signed, in 100 ns
//  24  8  samples per unit, signed
//  32  4  default length        36  4  buffer size
//  40  2  bits per sample       42  2  padding
//  44  4  video: width;  audio: channels (2), block align (2)
//  48  4  video: height; audio: average bytes per second
//  52  4  padding of the structure to a multiple of 8
//
// DirectShow headers are turned into the same record.
struct OgmHeader {
    enum class Type { Video, Audio, Text };
    Type type = Type::Text;
    uint8_t subtype[4]{};
    uint32_t size = 0;
    int64_t timeUnit = 0;
    int64_t samplesPerUnit = 0;
    uint32_t defaultLength = 0;
    uint32_t bufferSize = 0;
    uint16_t bitsPerSample = 0;
    uint32_t width = 0;  // video
    uint32_t height = 0;
    uint16_t channels = 0;  // audio
    uint16_t blockAlign = 0;
    uint32_t avgBytesPerSec = 0;
};

inline constexpr size_t kOgmHeaderSize = 56;
// The shortest size field accepted (older writers leave out the last words).
inline constexpr uint32_t kOgmMinimumSize = 52;

// An OGM or DirectShow identification packet. The packet-type byte must
// have its low three bits 1.
std::optional<OgmHeader> ParseOgmPacket(const uint8_t* packet, size_t size);

// The wave format tag spelt by an OGM audio subtype: four hexadecimal
// digits; a character that is not one adds 0.
uint16_t OgmAudioFormatTag(const uint8_t subtype[4]);

// OGM video frame rate: 10^7 x samples per unit / time unit; 0 when the
// time unit is 0 or negative.
double OgmFrameRate(const OgmHeader& h);

// "OpusHead": version, channels, pre-skip, the input sample rate (the
// encoder's source; Opus itself always runs at 48 kHz).
struct OpusHead {
    uint8_t channels = 0;
    uint16_t preSkip = 0;
    uint32_t inputRate = 0;
};
std::optional<OpusHead> ParseOpusHead(const uint8_t* packet, size_t size);

// FLAC in Ogg: 0x7F "FLAC", mapping version 1.x, header count, "fLaC",
// then the STREAMINFO metadata block.
struct FlacInfo {
    uint32_t rate = 0;
    uint8_t channels = 0;
    uint8_t bitsPerSample = 0;
    uint64_t totalSamples = 0;
};
std::optional<FlacInfo> ParseFlacHead(const uint8_t* packet, size_t size);

// "Speex   " header of 80 bytes.
struct SpeexHeader {
    uint32_t rate = 0;
    uint32_t channels = 0;
    int32_t bitRate = 0;  // -1 when the encoder did not say
};
std::optional<SpeexHeader> ParseSpeexHeader(const uint8_t* packet, size_t size);

// A comment block, as Vorbis, Opus, Speex, FLAC and Theora all carry it
// (formats/VorbisComment.h): the fields the tag writer knows (title,
// artist, album, genre, date, description or comment, copyright, ...),
// each value cut to kMaxTagText bytes on a character boundary; AUTHOR,
// speexenc's name for the artist, when there is no ARTIST; the cover of a
// METADATA_BLOCK_PICTURE field.
inline constexpr size_t kMaxTagText = 1024;
void WriteCommentTags(const uint8_t* block, size_t size, TagWriter& tags);

// Theora identification header 0x80 "theora": the picture size, frame
// rate and nominal bit rate of the stream record; the frame rate and the
// granule shift also give the duration.
struct TheoraInfo {
    // The picture region (the visible part of the coded frame, which is
    // whole macroblocks).
    uint32_t pictureWidth = 0;
    uint32_t pictureHeight = 0;
    uint32_t frameRateNumerator = 0;
    uint32_t frameRateDenominator = 0;
    // 0 when the encoder gave none.
    uint32_t nominalBitRate = 0;
    uint8_t granuleShift = 0;
    // Pixel format: 0 4:2:0, 2 4:2:2, 3 4:4:4 (1 is reserved). Theora
    // codes 8 bits per sample only.
    uint8_t pixelFormat = 0;
    // Version 3.2.0 counted frames from 0 in granule positions, later ones
    // from 1.
    bool countsFromZero = false;
};
// True for the first bytes 0x80 "theo" (the stream is Theora even when the
// header is cut short).
bool IsTheoraPacket(const uint8_t* packet, size_t size);
std::optional<TheoraInfo> ParseTheoraHead(const uint8_t* packet, size_t size);

// Frames per second: numerator / denominator; 0 when the denominator is 0.
double TheoraFrameRate(const TheoraInfo& t);

}  // namespace zan::ogg
