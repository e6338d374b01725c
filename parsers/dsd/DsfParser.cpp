/*
 * Reads the fixed layout at the start of a DSF file in one forward pass, then follows an offset to
 * the ID3v2 tag and reports the summary. Each read or skip moves the shared cursor, so their order
 * must match the file.
 */
#include "parsers/dsd/DsfParser.h"

#include "io/ByteView.h"
#include "io/CodecIds.h"
#include "io/Readers.h"
#include "io/Saturate.h"
#include "parsers/tags/TagReaders.h"

namespace zan {
namespace {

constexpr uint64_t kDsdChunkSize = 28;
constexpr uint64_t kFmtChunkSize = 52;

}  // namespace

DsfParser::DsfParser(SourceHandle* src) : AudioFileParser(src) {}

uint32_t DsfParser::LoadFile() {
    ByteView file(*source);
    if (file.BE32() != FourCC("DSD ") || file.LE64() != kDsdChunkSize) return ZAN_E_FAIL;
    file.Skip(8);  // file size
    const uint64_t metadata = file.LE64();
    if (file.BE32() != FourCC("fmt ") || file.LE64() < kFmtChunkSize) return ZAN_E_FAIL;
    file.Skip(4);  // format version
    const uint32_t formatId = file.LE32();
    file.Skip(4);  // channel type
    const uint32_t channels = file.LE32();
    const uint32_t rate = file.LE32();
    const uint32_t bits = file.LE32();
    const uint64_t samples = file.LE64();
    // Tested once after the last header read, before any value is used.
    if (file.RanOut() || formatId != 0 || channels == 0 || rate == 0) return ZAN_E_FAIL;

    // The tag sits at the offset the first chunk gives, after the sound.
    TagWriter tags(attributes);
    // An offset below 80 would point into the two header chunks; this also covers 0, which means
    // no tag.
    if (metadata >= kDsdChunkSize + kFmtChunkSize && metadata < file.End()) {
        ReadId3v2Tag(ByteView(*source, metadata, file.End()), tags);
    }
    AudioSummary audio;
    audio.codecName = u"DSD";
    audio.codecId = kCodecNone;
    audio.channels = static_cast<uint16_t>(channels > UINT16_MAX ? UINT16_MAX : channels);
    audio.sampleRate = rate;
    audio.bitsPerSample = static_cast<uint16_t>(bits > UINT16_MAX ? UINT16_MAX : bits);
    // One bit per sample and channel.
    audio.bitRate = SaturateToU32(uint64_t{rate} * channels);
    // The count is already per channel, so it is not divided by channels: 28224000 samples at
    // 2822400 Hz last 10 seconds.
    audio.durationMs = DurationMs(samples, rate);
    Report(MediaDsf, audio);
    return ZAN_OK;
}

}  // namespace zan
