#include "parsers/audio/WavParser.h"

#include "formats/WaveFormat.h"
#include "formats/RiffChunkWalker.h"
#include "io/CodecTables.h"
#include "io/Readers.h"
#include "io/Saturate.h"
#include <algorithm>
#include "parsers/riff/RiffInfo.h"
#include "parsers/tags/TagReaders.h"
#include "platform/Platform.h"

namespace zan {
namespace {

// a x b / c without overflow for the 64-bit sizes of RF64 files (b and c
// below 2^32).
uint64_t MulDivFloor(uint64_t a, uint64_t b, uint64_t c) {
    const uint64_t q = a / c;
    if (q > UINT64_MAX / b) return UINT64_MAX;
    const uint64_t r = a % c;
    return q * b + (r <= UINT64_MAX / b ? r * b / c : 0);
}

// Milliseconds of bytes at a byte rate.
uint32_t AudioMs(uint64_t bytes, uint32_t bytesPerSecond) {
    return SaturateToU32(MulDivFloor(bytes, 1000, bytesPerSecond));
}

// A size of all ones in a data (or RIFF) chunk of RF64 and BW64 files:
// the size is in the ds64 chunk.
constexpr uint32_t kSizeInDs64 = 0xFFFFFFFF;

// bext: Description (256 bytes), Originator (32), OriginatorReference
// (32), OriginationDate (10, "yyyy-mm-dd"), OriginationTime (8,
// "hh:mm:ss"), TimeReference (u64, samples since midnight), Version, UMID,
// loudness values, reserved bytes, then the coding history.
constexpr size_t kBextDescription = 0;
constexpr size_t kBextOriginator = 256;
constexpr size_t kBextDate = 320;
constexpr size_t kBextTime = 330;
constexpr size_t kBextTimeReference = 338;
constexpr size_t kBextFixedSize = 346;

std::u16string FieldText(const uint8_t* b, size_t width) {
    size_t n = 0;
    while (n < width && b[n] != 0) ++n;
    return platform::AnsiToUtf16(std::string_view(reinterpret_cast<const char*>(b), n));
}

}  // namespace

WavParser::WavParser(SourceHandle* src) : MediaParser(src) {
    SetBool(KeySeekable, 1);
    SetU32(KeyMediaType, 0);
}

// RIFF layout: "RIFF", u32 size, "WAVE", then chunks of (id, u32 size,
// payload padded to an even length). The format chunk is usually first,
// but broadcast WAV files put "bext" before it and other writers JUNK or
// LIST chunks, so the chunks are walked until "fmt " (or "fmt_") is found;
// false when there is none. After it the walk goes on over the small
// chunks of the header ("fact", LIST) up to kHeaderReadLimit, and, once
// the data chunk is found, steps over the data by its size to the chunks
// that follow it.
bool WavParser::WalkChunks(ByteView& file, Chunks* found, TagWriter& tags) {
    file.Seek(12);
    RiffChunkWalker walker(file);
    RiffChunkHeader chunk;
    for (uint32_t steps = 0; steps < kMaxChunks && walker.HasNext(); ++steps) {
        const uint64_t start = file.Position();
        if (!found->format && start + 8 > kFormatSearchLimit) return false;
        if (found->format && start >= kHeaderReadLimit) return true;
        walker.Next(&chunk);
        const uint32_t id = chunk.id;
        if (!found->format && (id == FourCC("fmt ") || id == FourCC("fmt_"))) {
            found->formatSize = chunk.size;
            found->format = walker.Data();
        } else if (id == FourCC("data") && found->format) {
            const uint64_t length = chunk.size == kSizeInDs64 && found->dataSize64 ? *found->dataSize64 : chunk.size;
            found->dataSize = length;
            if (length > file.Left() || !file.Skip(length + (length & 1))) return true;
            ReadTrailingChunks(file, tags);
            return true;
        } else if (id == FourCC("ds64") && start == 12) {
            ByteView ds64 = walker.Data();
            const uint64_t riff = ds64.LE64();
            const uint64_t data = ds64.LE64();
            if (!ds64.RanOut()) {
                found->riffSize64 = riff;
                found->dataSize64 = data;
            }
        } else if (start < kHeaderReadLimit) {
            ByteView data = walker.Data();
            ReadHeaderChunk(id, data, found, tags);
        }
        if (!walker.Advance() || file.AtEnd()) return found->format.has_value();
    }
    return found->format.has_value();
}

// The chunks after the data: tags that writers add when the sound is
// written (LIST/INFO, "id3 ", a late "bext"). They lie at the end of the
// file, so their headers come from one read-ahead window there.
void WavParser::ReadTrailingChunks(ByteView& file, TagWriter& tags) {
    RiffChunkWalker walker(file);
    RiffChunkHeader chunk;
    for (uint32_t i = 0; i < kMaxTrailingChunks && walker.Next(&chunk); ++i) {
        if (chunk.id == 0) return;  // zero bytes where a chunk should start
        ByteView data = walker.Data();
        ReadTagChunk(chunk.id, data, tags);
        if (!walker.Advance() || file.AtEnd()) return;
    }
}

// "fact": u32 sample count (per channel) of a compressed format; the tag
// chunks.
void WavParser::ReadHeaderChunk(uint32_t id, ByteView& chunk, Chunks* found, TagWriter& tags) {
    if (id == FourCC("fact") && chunk.Size() >= 4) {
        found->factSamples = chunk.LE32();
    } else {
        ReadTagChunk(id, chunk, tags);
    }
}

bool WavParser::ReadTagChunk(uint32_t id, ByteView& chunk, TagWriter& tags) {
    if (id == FourCC("LIST")) {
        if (chunk.BE32() == FourCC("INFO")) {
            ReadRiffInfoTexts(chunk.Rest(), static_cast<uint32_t>(kHeaderReadLimit), attributes);
        }
    } else if (id == FourCC("id3 ") || id == FourCC("ID3 ")) {
        ReadId3v2Tag(chunk, tags);
    } else if (id == FourCC("bext")) {
        ReadBroadcastExtension(chunk, tags);
    } else if (id == FourCC("iXML")) {
        SetBool(KeyHasIxml, 1);
    } else {
        return false;
    }
    return true;
}

void WavParser::ReadBroadcastExtension(ByteView& chunk, TagWriter& tags) {
    uint8_t b[kBextFixedSize];
    if (!chunk.Read(b, sizeof b)) return;
    tags.Set(TagField::Comment, FieldText(b + kBextDescription, 256));
    const std::u16string originator = FieldText(b + kBextOriginator, 32);
    if (!originator.empty()) SetString(KeyOriginator, originator);
    std::u16string date = FieldText(b + kBextDate, 10);
    const std::u16string time = FieldText(b + kBextTime, 8);
    if (!date.empty() && !time.empty()) date += u"T" + time;
    tags.Set(TagField::Date, date);
    SetU64(KeyTimeReference, LoadLE64(b + kBextTimeReference));
}

uint32_t WavParser::LoadFile() {
    ByteView file(*source);
    const uint32_t form = file.BE32();
    const bool large = form == FourCC("RF64") || form == FourCC("BW64");
    if (form != FourCC("RIFF") && !large) return ZAN_E_FAIL;
    const uint32_t riffSize32 = file.LE32();
    if (file.BE32() != FourCC("WAVE")) return ZAN_E_FAIL;
    Chunks found;
    TagWriter tags(attributes);
    if (!WalkChunks(file, &found, tags)) return ZAN_E_FAIL;
    const uint64_t riffSize = large && riffSize32 == kSizeInDs64 && found.riffSize64 ? *found.riffSize64 : riffSize32;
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

    // The duration counts the bytes of the data chunk; without one (or with
    // a size left 0 or unset by a writer that could not seek back) the
    // whole RIFF payload, headers and trailing chunks included. A
    // compressed format with a sample count counts its samples instead:
    // writers set the byte rate of ADPCM only roughly.
    const bool dataSized = found.dataSize && *found.dataSize != 0 && *found.dataSize != kSizeInDs64;
    const uint64_t soundBytes = dataSized ? *found.dataSize : riffSize;
    uint64_t bitRate;
    if (audio.avgBytesPerSec != 0) {
        bitRate = uint64_t{audio.avgBytesPerSec} * 8;
        durationMs = AudioMs(soundBytes, audio.avgBytesPerSec);
    } else {
        bitRate = uint64_t{audio.bitsPerSample} * audio.channels * audio.samplesPerSec;
        durationMs = bitRate != 0 ? SaturateToU32(MulDivFloor(soundBytes, 1000, bitRate) * 8) : 0;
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
