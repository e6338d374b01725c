#include "parsers/audio/WavParser.h"

#include "formats/WaveFormat.h"
#include "formats/RiffChunk.h"
#include "io/CodecTables.h"
#include "io/Readers.h"
#include "io/Saturate.h"
#include "parsers/riff/RiffInfo.h"

namespace zan {

WavParser::WavParser(SourceHandle* src) : MediaParser(src) {
    SetBool(KeySeekable, 1);
    SetU32(KeyMediaType, 0);
}

// RIFF layout: "RIFF", u32 size, "WAVE", then chunks of (id, u32 size,
// payload padded to an even length). The format chunk is usually first,
// but broadcast WAV files put "bext" before it and other writers JUNK or
// LIST chunks, so the chunks are walked until "fmt " (or "fmt_") is found;
// false when there is none. After it the walk goes on over the small
// chunks of the header ("fact", LIST), up to "data" or kHeaderReadLimit.
bool WavParser::WalkChunks(ByteView& file, Chunks* found) {
    file.Seek(12);
    for (uint32_t steps = 0; steps < kMaxChunks && file.Left() >= 8; ++steps) {
        const uint64_t start = file.Position();
        if (!found->format && start + 8 > kFormatSearchLimit) return false;
        if (found->format && start >= kHeaderReadLimit) return true;
        const uint32_t id = file.BE32();
        const uint32_t size = file.LE32();
        if (!found->format && (id == FourCC("fmt ") || id == FourCC("fmt_"))) {
            found->formatSize = size;
            found->format = file.Child(size);
        } else if (id == FourCC("data") && found->format) {
            return true;
        } else if (start < kHeaderReadLimit) {
            ByteView chunk = file.Child(size);
            ReadHeaderChunk(id, chunk, found);
        }
        if (!file.Skip(RiffPaddedSize(size)) || file.AtEnd()) return found->format.has_value();
    }
    return found->format.has_value();
}

// "fact": u32 sample count (per channel) of a compressed format. LIST of
// type INFO: text tags.
void WavParser::ReadHeaderChunk(uint32_t id, ByteView& chunk, Chunks* found) {
    if (id == FourCC("fact") && chunk.Size() >= 4) {
        found->factSamples = chunk.LE32();
    } else if (id == FourCC("LIST") && chunk.BE32() == FourCC("INFO")) {
        ReadRiffInfoTexts(chunk.Rest(), static_cast<uint32_t>(kHeaderReadLimit), attributes);
    }
}

uint32_t WavParser::LoadFile() {
    ByteView file(*source);
    if (file.BE32() != FourCC("RIFF")) return ZAN_E_FAIL;
    const uint32_t riffSize = file.LE32();
    if (file.BE32() != FourCC("WAVE")) return ZAN_E_FAIL;
    Chunks found;
    if (!WalkChunks(file, &found)) return ZAN_E_FAIL;
    // The fields the chunk does not hold read as 0 (the 14-byte header of
    // early files has no bits per sample); one too small for the rates is
    // not a format chunk.
    if (found.formatSize < kWaveFormatRatesSize) return ZAN_E_FAIL;
    ByteView& formatChunk = *found.format;
    uint8_t header[kExtensibleHeaderSize] = {};
    const size_t got = formatChunk.ReadSome(header, sizeof header);
    const AudioFormat audio = LoadWaveFormat(header);
    // An extensible header names its codec by the sub-format; the channel
    // count and the other fields stay the header's.
    const uint16_t codecTag = CodecFormatTag(header, got);
    const WaveCodec codec = WaveCodecOf(codecTag, audio.bitsPerSample);

    StreamRecord stream(StreamAudio);
    stream.SetAudio(audio);
    SetString(KeyAudioCodecName, codec.name);
    stream.SetCodecName(codec.name);
    stream.format.codecId = codec.codecId;

    // The duration counts the whole RIFF payload, headers and trailing
    // chunks included. A compressed format with a sample count counts its
    // samples instead: writers set the byte rate of ADPCM only roughly.
    uint64_t bitRate;
    if (audio.avgBytesPerSec != 0) {
        bitRate = uint64_t{audio.avgBytesPerSec} * 8;
        durationMs = SaturateToU32(uint64_t{riffSize} * 1000 / audio.avgBytesPerSec);
    } else {
        bitRate = uint64_t{audio.bitsPerSample} * audio.channels * audio.samplesPerSec;
        durationMs = bitRate != 0 ? SaturateToU32((uint64_t{riffSize} * 1000 / bitRate) * 8) : 0;
    }
    if (codecTag != kWaveFormatPcm && found.factSamples && audio.samplesPerSec != 0) {
        durationMs = SaturateToU32(uint64_t{*found.factSamples} * 1000 / audio.samplesPerSec);
    }
    stream.FormatAudio().bitRate = SaturateToU32(bitRate);

    SetU32(KeyAudioBitRate, SaturateToU32(bitRate));
    SetU32(KeyDuration, durationMs);
    SetU32(KeyMediaType, MediaWav);
    SetBool(KeyHasAudio, 1);
    AddStream(stream);
    return ZAN_OK;
}

}  // namespace zan
