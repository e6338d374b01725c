/*
 * Loads the 16-byte wave header from memory or from a view, and resolves its format tag to a codec
 * name and id. CodecFormatTag comes before WaveCodecOf, which does not unwrap the extensible tag
 * itself.
 */
#include "formats/WaveFormat.h"

#include "io/CodecIds.h"
#include "io/CodecTables.h"
#include "io/Readers.h"

namespace zan {

ZanAudioFormat LoadWaveFormat(const uint8_t* p) {
    ZanAudioFormat a{};
    a.formatTag = LoadLE16(p + 0);
    a.channels = LoadLE16(p + 2);
    a.samplesPerSec = LoadLE32(p + 4);
    a.avgBytesPerSec = LoadLE32(p + 8);
    a.blockAlign = LoadLE16(p + 12);
    a.bitsPerSample = LoadLE16(p + 14);
    return a;
}

ZanAudioFormat ReadWaveFormat(ByteView& view) {
    ZanAudioFormat a{};
    a.formatTag = view.LE16();
    a.channels = view.LE16();
    a.samplesPerSec = view.LE32();
    a.avgBytesPerSec = view.LE32();
    a.blockAlign = view.LE16();
    a.bitsPerSample = view.LE16();
    return a;
}

// At least two bytes must be readable at p, as the tag is loaded before size is looked at.
uint16_t CodecFormatTag(const uint8_t* p, size_t size) {
    const uint16_t tag = LoadLE16(p);
    if (tag != kWaveFormatExtensible || size < kExtensibleSubFormatOffset + 2) return tag;
    // The extra size must be at least 40 - 16 - 2 = 22, or the sub-format is not used.
    if (LoadLE16(p + kWaveFormatHeaderSize) < kExtensibleHeaderSize - kWaveFormatHeaderSize - 2) return tag;
    return LoadLE16(p + kExtensibleSubFormatOffset);
}

WaveCodec WaveCodecOf(uint16_t codecTag, uint16_t bitsPerSample) {
    if (codecTag == kWaveFormatIeeeFloat) {
        // Widths other than 32 and 64 keep the name but get kCodecNone.
        return {u"PCM Float", bitsPerSample == 64 ? kCodecFloat64 : bitsPerSample == 32 ? kCodecFloat32 : kCodecNone};
    }
    return {WaveTagName(codecTag), WaveTagCodecId(codecTag)};
}

}  // namespace zan
