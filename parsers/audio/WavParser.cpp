#include "parsers/audio/WavParser.h"

#include "core/WaveFormat.h"
#include "io/CodecTables.h"
#include "io/Readers.h"
#include "io/RiffChunk.h"
#include "io/Saturate.h"

namespace zan {

WavParser::WavParser(SourceHandle* src) : MediaParser(src) {
    SetBool(KeySeekable, 1);
    SetU32(KeyMediaType, 0);
}

// RIFF layout: "RIFF", u32 size, "WAVE", then chunks of (id, u32 size,
// payload padded to an even length). The format chunk is usually first,
// but broadcast WAV files put "bext" before it and other writers JUNK or
// LIST chunks, so the chunks are walked until "fmt " (or "fmt_") is found.
// Returns a view of its payload (cut to what the file holds).
std::optional<ByteView> WavParser::FindFormatChunk(ByteView& file, uint32_t* declaredSize) {
    file.Seek(12);
    for (uint32_t steps = 0; steps < kMaxChunks && file.Left() >= 8; ++steps) {
        if (file.Position() + 8 > kFormatSearchLimit) return std::nullopt;
        const uint32_t id = file.BE32();
        const uint32_t size = file.LE32();
        if (id == FourCC("fmt ") || id == FourCC("fmt_")) {
            *declaredSize = size;
            return file.Child(size);
        }
        if (!file.Skip(RiffPaddedSize(size)) || file.AtEnd()) return std::nullopt;
    }
    return std::nullopt;
}

uint32_t WavParser::LoadFile() {
    ByteView file(*source);
    if (file.BE32() != FourCC("RIFF")) return ZAN_E_FAIL;
    const uint32_t riffSize = file.LE32();
    if (file.BE32() != FourCC("WAVE")) return ZAN_E_FAIL;
    uint32_t formatSize = 0;
    std::optional<ByteView> formatChunk = FindFormatChunk(file, &formatSize);
    if (!formatChunk) return ZAN_E_FAIL;
    // The fields the chunk does not hold read as 0 (the 14-byte header of
    // early files has no bits per sample); one too small for the rates is
    // not a format chunk.
    if (formatSize < kWaveFormatRatesSize) return ZAN_E_FAIL;
    const AudioFormat audio = ReadWaveFormat(*formatChunk);

    StreamRecord stream(StreamAudio);
    stream.SetAudio(audio);
    const char16_t* name = WaveTagName(audio.formatTag);
    SetString(KeyAudioCodecName, name);
    stream.SetCodecName(name);
    stream.format.codecId = WaveTagCodecId(audio.formatTag);

    // The duration counts the whole RIFF payload, headers and trailing
    // chunks included.
    uint64_t bitRate;
    if (audio.avgBytesPerSec != 0) {
        bitRate = uint64_t{audio.avgBytesPerSec} * 8;
        durationMs = SaturateToU32(uint64_t{riffSize} * 1000 / audio.avgBytesPerSec);
    } else {
        bitRate = uint64_t{audio.bitsPerSample} * audio.channels * audio.samplesPerSec;
        durationMs = bitRate != 0 ? SaturateToU32((uint64_t{riffSize} * 1000 / bitRate) * 8) : 0;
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
