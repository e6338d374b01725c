/*
 * Turns the raw bytes of AVI header chunks into plain structures, field by field at fixed
 * little-endian offsets. The decoders do no length check, so AviParser hands them zero-filled
 * buffers of full size, and fields past the end of a short chunk read as 0. Audio takes a second
 * step, in which CorrectWaveFormat repairs the decoded values before durations and bit rates are
 * worked out from them.
 */
#include "parsers/avi/AviHeaders.h"

#include "formats/WaveFormat.h"

namespace zan::avi {

MainHeader MainHeader::Decode(const uint8_t* b) {
    MainHeader h;
    h.microSecPerFrame = LoadLE32(b + 0);
    h.maxBytesPerSec = LoadLE32(b + 4);
    h.paddingGranularity = LoadLE32(b + 8);
    h.flags = LoadLE32(b + 12);
    h.totalFrames = LoadLE32(b + 16);
    h.initialFrames = LoadLE32(b + 20);
    h.streams = LoadLE32(b + 24);
    h.suggestedBufferSize = LoadLE32(b + 28);
    h.width = LoadLE32(b + 32);
    h.height = LoadLE32(b + 36);
    return h;
}

StreamHeader StreamHeader::Decode(const uint8_t* b) {
    StreamHeader h;
    h.type = LoadLE32(b + 0);
    h.handler = LoadLE32(b + 4);
    h.flags = LoadLE32(b + 8);
    h.priority = LoadLE16(b + 12);
    h.language = LoadLE16(b + 14);
    h.initialFrames = LoadLE32(b + 16);
    h.scale = LoadLE32(b + 20);
    h.rate = LoadLE32(b + 24);
    h.start = LoadLE32(b + 28);
    h.length = LoadLE32(b + 32);
    h.suggestedBufferSize = LoadLE32(b + 36);
    h.quality = LoadLE32(b + 40);
    h.sampleSize = LoadLE32(b + 44);
    // Left and top may be negative; right and bottom stay unsigned because ReadVideoFormat falls
    // back on them as width and height.
    h.frameLeft = static_cast<int16_t>(LoadLE16(b + 48));
    h.frameTop = static_cast<int16_t>(LoadLE16(b + 50));
    h.frameRight = LoadLE16(b + 52);
    h.frameBottom = LoadLE16(b + 54);
    return h;
}

BitmapInfoHeader BitmapInfoHeader::Decode(const uint8_t* b) {
    BitmapInfoHeader h;
    h.size = LoadLE32(b + 0);
    h.width = static_cast<int32_t>(LoadLE32(b + 4));
    // The sign must survive: 0xFFFFFE20 is -480, a top-down picture of 480 lines.
    h.height = static_cast<int32_t>(LoadLE32(b + 8));
    h.planes = LoadLE16(b + 12);
    h.bitCount = LoadLE16(b + 14);
    h.compression = LoadLE32(b + 16);
    h.imageSize = LoadLE32(b + 20);
    h.xPelsPerMeter = static_cast<int32_t>(LoadLE32(b + 24));
    h.yPelsPerMeter = static_cast<int32_t>(LoadLE32(b + 28));
    h.colorsUsed = LoadLE32(b + 32);
    h.colorsImportant = LoadLE32(b + 36);
    return h;
}

bool BitmapInfoHeader::CompressionHasFF() const {
    for (int shift = 0; shift < 32; shift += 8) {
        if (((compression >> shift) & 0xFFu) == 0xFFu) return true;
    }
    return false;
}

AudioFormat DecodeWaveFormat(const uint8_t* b) {
    AudioFormat a = LoadWaveFormat(b);
    // Two 16-bit values share this field, the extra size in the low half: 22 followed by 24 gives
    // 0x00180016.
    a.extra = LoadLE32(b + kWaveFormatHeaderSize);
    return a;
}

// The order matters, as each step uses the one before: 5 channels of 16 bits become 6, the block
// align 12, and at 48000 Hz the byte rate 576000.
void CorrectWaveFormat(AudioFormat& a) {
    if (a.channels == 5) a.channels = 6;
    if (a.blockAlign == 0) a.blockAlign = static_cast<uint16_t>(uint32_t{a.bitsPerSample} * a.channels / 8);
    if (a.avgBytesPerSec == 0) a.avgBytesPerSec = a.samplesPerSec * a.blockAlign;
}

}  // namespace zan::avi
