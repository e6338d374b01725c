#include "parsers/audio/WavParser.h"

#include "io/CodecTables.h"
#include "io/Extent.h"
#include "io/Readers.h"
#include "io/RiffChunk.h"
#include "io/WaveFormat.h"

namespace zan {

WavParser::WavParser(SourceHandle* src) : MediaParser(src) {
    SetBool(KeySeekable, 1);
    SetU32(KeyMediaType, 0);
}

// RIFF layout: "RIFF", u32 size, "WAVE", then chunks of (id, u32 size,
// payload padded to an even length). The format chunk is usually first,
// but broadcast WAV files put "bext" before it and other writers JUNK or
// LIST chunks, so the chunks are walked until "fmt " (or "fmt_") is found.
// Leaves the position at the chunk payload.
bool WavParser::FindFormatChunk() {
    SourceHandle& src = *source;
    WalkGuard guard(4096);
    while (src.position + 8 <= kFormatSearchLimit && guard.Step(src.position)) {
        const uint32_t id = ReadBE32(src);
        const uint32_t size = ReadLE32(src);
        if (id == FourCC("fmt ") || id == FourCC("fmt_")) return true;
        if (src.Remaining() == 0) return false;
        const uint64_t padded = RiffPaddedSize(size);
        if (src.Skip(static_cast<int64_t>(padded)) == 0) return false;
    }
    return false;
}

uint32_t WavParser::LoadFile() {
    SourceHandle& src = *source;
    src.Seek(0, SeekBegin);
    if (ReadBE32(src) != FourCC("RIFF")) return ZAN_E_FAIL;
    const uint32_t riffSize = ReadLE32(src);
    if (ReadBE32(src) != FourCC("WAVE")) return ZAN_E_FAIL;
    if (!FindFormatChunk()) return ZAN_E_FAIL;

    const AudioFormat audio = ReadWaveFormat(src);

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
        durationMs = static_cast<uint32_t>(uint64_t{riffSize} * 1000 / audio.avgBytesPerSec);
    } else {
        bitRate = uint64_t{audio.bitsPerSample} * audio.channels * audio.samplesPerSec;
        durationMs = bitRate != 0 ? static_cast<uint32_t>((uint64_t{riffSize} * 1000 / bitRate) * 8) : 0;
    }
    stream.FormatAudio().bitRate = static_cast<uint32_t>(bitRate);

    SetU32(KeyAudioBitRate, static_cast<uint32_t>(bitRate));
    SetU32(KeyDuration, durationMs);
    SetU32(KeyMediaType, MediaWav);
    SetBool(KeyHasAudio, 1);
    AddStream(stream);
    return ZAN_OK;
}

}  // namespace zan
