// The fixed-size header structures of an AVI file, decoded from the bytes
// of their chunks (all fields little-endian):
//   "avih"  main AVI header, 56 bytes
//   "strh"  stream header, 56 bytes
//   "strf"  after a "vids" header: a 40-byte bitmap information header;
//           after "auds": a wave format, of which the first 20 bytes count.
#pragma once

#include <cstdint>

#include "core/StreamRecords.h"
#include "io/Readers.h"

namespace zan::avi {

inline constexpr uint32_t kMainHeaderSize = 56;
inline constexpr uint32_t kStreamHeaderSize = 56;
inline constexpr uint32_t kBitmapHeaderSize = 40;
inline constexpr uint32_t kWaveFormatSize = 20;

struct MainHeader {
    uint32_t microSecPerFrame = 0;
    uint32_t maxBytesPerSec = 0;
    uint32_t paddingGranularity = 0;
    uint32_t flags = 0;
    uint32_t totalFrames = 0;  // replaced by the OpenDML "dmlh" count
    uint32_t initialFrames = 0;
    uint32_t streams = 0;
    uint32_t suggestedBufferSize = 0;
    uint32_t width = 0;
    uint32_t height = 0;

    static MainHeader Decode(const uint8_t* bytes);  // kMainHeaderSize bytes
};

struct StreamHeader {
    uint32_t type = 0;     // FourCC as read little-endian: FourCCLE("vids"), "auds", "iavs", ...
    uint32_t handler = 0;  // FourCC, little-endian value
    uint32_t flags = 0;
    uint16_t priority = 0;
    uint16_t language = 0;
    uint32_t initialFrames = 0;
    uint32_t scale = 0;  // frame rate = rate / scale
    uint32_t rate = 0;
    uint32_t start = 0;
    uint32_t length = 0;  // in units of scale / rate
    uint32_t suggestedBufferSize = 0;
    uint32_t quality = 0;
    uint32_t sampleSize = 0;
    int16_t frameLeft = 0;
    int16_t frameTop = 0;
    uint16_t frameRight = 0;
    uint16_t frameBottom = 0;

    static StreamHeader Decode(const uint8_t* bytes);  // kStreamHeaderSize bytes
};

struct BitmapInfoHeader {
    uint32_t size = 0;
    int32_t width = 0;
    int32_t height = 0;  // negative for a top-down bitmap
    uint16_t planes = 0;
    uint16_t bitCount = 0;
    uint32_t compression = 0;  // FourCC, little-endian value; 0 is uncompressed RGB
    uint32_t imageSize = 0;
    int32_t xPelsPerMeter = 0;
    int32_t yPelsPerMeter = 0;
    uint32_t colorsUsed = 0;
    uint32_t colorsImportant = 0;

    static BitmapInfoHeader Decode(const uint8_t* bytes);  // kBitmapHeaderSize bytes

    // True when one of the four bytes of the compression code is 0xFF;
    // such headers are not trusted for the picture size or codec.
    bool CompressionHasFF() const;
};

// The first 20 bytes of a wave format: format tag, channels, samples per
// second, average bytes per second, block align, bits per sample, extra
// size and the two bytes after it (as the `extra` field).
AudioFormat DecodeWaveFormat(const uint8_t* bytes);  // kWaveFormatSize bytes

// Fills in what writers leave out: 5 channels counts as 5.1, a missing block
// align is derived from the sample size, a missing byte rate from the block
// align.
void CorrectWaveFormat(AudioFormat& audio);

}  // namespace zan::avi
