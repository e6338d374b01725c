// RIFF WAVE parser and the WAV content detector.
#include <gtest/gtest.h>

#include <ostream>

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "common/Harness.h"
#include "common/TestSupport.h"
#include "io/MemorySource.h"
#include "parsers/audio/WavParser.h"

namespace zan {
namespace {

using zantest::Bytes;
using zantest::RiffWave;
using zantest::WaveFields;
using zantest::WaveFormatPayload;
using zantest::WavHeader;

using WavLoaded = zantest::Loaded<WavParser>;

// Every key the parser set, in key order.
std::vector<uint32_t> Keys(const WavLoaded& wav) {
    // Collecting the keys in ascending order lets the tests compare against a plain sorted list,
    // so a key too many fails just as a missing one does.
    std::vector<uint32_t> keys;
    // Ids from 0 to 999 are probed; a key numbered 1000 or higher would not show up in the lists
    // compared below.
    for (uint32_t k = 0; k < 1000; ++k) {
        if (wav.Has(k)) keys.push_back(k);
    }
    return keys;
}

// The same bytes can reach the parser through a memory source or through a real file. The file
// route is the one that also exercises buffered reading, so the rejection and walk suites run each
// case both ways.
enum class Via { Memory, File };

// GoogleTest finds PrintTo by argument-dependent lookup, so this must stay in the namespace of
// Via; otherwise a failing case prints as raw bytes.
void PrintTo(Via via, std::ostream* os) { *os << (via == Via::Memory ? "memory" : "file"); }

// Loads bytes with a WavParser over memory or over a file written with them.
WavLoaded LoadWav(const Bytes& bytes, Via via) {
    // Both routes return the same Loaded type, so a test body needs no branch on the source.
    return via == Via::Memory ? zantest::Load<WavParser>(bytes) : zantest::LoadWritten<WavParser>(bytes, "clip.wav");
}

// ---- the format and the duration rule -----------------------------------

struct FormatCase {
    // Printed by PrintTo as the label of a failing case.
    const char* name;
    // Written into the RIFF size field as it stands, whatever the real length of the bytes. This
    // is how a case can claim nearly 4 GiB without holding it.
    uint32_t riffSize;
    WaveFields fields;
    // Expected as RIFF size * 1000 / byte rate, rounded down, with the whole RIFF size counted and
    // no header bytes taken off: 160036 * 1000 / 16000 = 10002.
    uint32_t durationMs;
    // Byte rate * 8 where the byte rate is set, else samples per second * channels * bits per
    // sample: 44100 * 2 * 16 = 1411200.
    uint32_t bitRate;
    const char* codecName;
    uint32_t codecId;
};

// Prints the label only; without it GoogleTest would dump the struct's bytes.
void PrintTo(const FormatCase& c, std::ostream* os) { *os << c.name; }

// Each case describes one stream, so the test body can use fixed index 0 for the stream and its
// format.
class WavFormats : public ::testing::TestWithParam<FormatCase> {};

TEST_P(WavFormats, DurationBitRateAndCodec) {
    const FormatCase& c = GetParam();
    // Memory is enough here, since the arithmetic under test does not depend on where the bytes
    // come from.
    const auto run = LoadWav(WavHeader(c.riffSize, c.fields), Via::Memory);
    ASSERT_EQ(run.result, ZAN_OK) << c.name;
    EXPECT_EQ(run.Duration(), c.durationMs) << c.name;
    // Fatal on purpose: the calls with index 0 below make sense only when one stream is listed.
    ASSERT_EQ(run.StreamCount(), 1u);
    EXPECT_EQ(run->GetFormatCount(), 1u);

    const ZanStreamInfo info = run.Stream(0);
    const ZanStreamFormat format = run.Format(0);
    EXPECT_EQ(info.kind, ZAN_STREAM_AUDIO);
    EXPECT_EQ(format.kind, ZAN_STREAM_AUDIO);
    EXPECT_EQ(zantest::CodecName(info), c.codecName);
    EXPECT_EQ(format.codecId, c.codecId);
    // The parser fills two records from one format chunk. Both must carry the chunk's fields
    // unchanged, even a byte rate of 0; the derived bit rate is checked apart because the records
    // differ there.
    for (const ZanAudioFormat* a : {&info.format.audio, &format.format.audio}) {
        EXPECT_EQ(a->formatTag, c.fields.formatTag);
        EXPECT_EQ(a->channels, c.fields.channels);
        EXPECT_EQ(a->samplesPerSec, c.fields.samplesPerSec);
        EXPECT_EQ(a->avgBytesPerSec, c.fields.avgBytesPerSec);
        EXPECT_EQ(a->blockAlign, c.fields.blockAlign);
        EXPECT_EQ(a->bitsPerSample, c.fields.bitsPerSample);
        // The headers here give no bytes after the bits per sample, so the extra field has to stay
        // 0.
        EXPECT_EQ(a->extra, 0u);
    }
    EXPECT_EQ(format.format.audio.bitRate, c.bitRate);
    EXPECT_EQ(info.format.audio.bitRate, 0u) << "the StreamInfo bit rate stays 0";

    // Attribute types and the media code are compared with literal numbers, so changing a
    // constant's value fails here rather than passing unnoticed.
    EXPECT_EQ(run.Type(KeyMediaType), 3u);
    EXPECT_EQ(run.U32(KeyMediaType), 1u);
    EXPECT_EQ(run.U32(KeyAudioBitRate), c.bitRate);
    EXPECT_EQ(run.Type(KeyAudioBitRate), 3u);
    EXPECT_EQ(run.U32(KeyDuration), c.durationMs);
    EXPECT_EQ(run.Type(KeyDuration), 3u);
    EXPECT_EQ(run.Type(KeyHasAudio), 1u);
    EXPECT_EQ(run.U32(KeyHasAudio), 1u);
    EXPECT_EQ(run.Text(KeyAudioCodecName), c.codecName);
    EXPECT_EQ(run.U32(KeySeekable), 1u);
    EXPECT_FALSE(run.Has(KeyVideoCodecName)) << "key 12 is not set";
    // An exact list: media type, duration, bit rate and the other audio keys, and nothing else. A
    // newly set key below 1000 has to be added here.
    EXPECT_EQ(Keys(run), (std::vector<uint32_t>{1, 11, 13, 16, 18, 100}));
}

// A consistent 16-bit stereo layout: 2 channels * 2 bytes = 4 bytes a block, and 44100 * 4 =
// 176400 bytes a second. Cases that need a deviation spell out their own fields.
constexpr WaveFields kCd{1, 2, 44100, 176400, 4, 16};

// In "divide then multiply" the bit rate is 8000 * 1 * 8 = 64000, and 1000 * 1000 / 64000 = 15,
// times 8 = 120 ms; multiplying first would give 125. With neither byte rate nor bits per sample
// there is no divisor, and the duration is 0. In the last case the byte rate of 0xFFFFFFFF times 8
// is clipped to UINT32_MAX, while 1000 * 1000 divided by that byte rate rounds down to 0.
INSTANTIATE_TEST_SUITE_P(
    Rule, WavFormats,
    ::testing::Values(
        FormatCase{"16-bit stereo 44100", 1764036, kCd, 10000, 1411200, "PCM", 0x100001},
        // Without a byte rate the bit rate comes from the sample layout and
        // the division runs before the multiplication by 8.
        FormatCase{"no byte rate", 1764036, {1, 2, 44100, 0, 4, 16}, 10000, 1411200, "PCM", 0x100001},
        FormatCase{"divide then multiply", 1000, {1, 1, 8000, 0, 1, 8}, 120, 64000, "PCM", 0x100001},
        FormatCase{"MPEG Layer-3", 160036, {0x55, 2, 44100, 16000, 1, 0}, 10002, 128000, "MPEG Layer-3", 0x100007},
        FormatCase{"unknown tag", 88236, {0x1234, 1, 22050, 44100, 2, 16}, 2000, 352800, "Unknown", 0},
        FormatCase{"no rates at all", 1764036, {1, 2, 44100, 0, 4, 0}, 0, 0, "PCM", 0x100001},
        FormatCase{"all zero", 0, {0, 0, 0, 0, 0, 0}, 0, 0, "Unknown", 0},
        FormatCase{"IMA ADPCM", 44144, {0x11, 1, 22050, 11100, 512, 4}, 3976, 88800, "ADPCM", 0x100003},
        FormatCase{"A-law", 16050, {6, 1, 8000, 8000, 1, 8}, 2006, 64000, "aLaw", 0x10000C},
        // Products in 64 bits: RIFF size x 1000 does not fit 32 bits.
        FormatCase{"large RIFF size", 0xFFFFFFF0u, {1, 2, 48000, 192000, 4, 16}, 22369621, 1536000, "PCM",
                   0x100001},
        // Results past 32 bits stick at the limit instead of wrapping.
        FormatCase{"duration past 32 bits", 0xFFFFFFF0u, {1, 1, 1, 1, 1, 8}, UINT32_MAX, 8, "PCM", 0x100001},
        FormatCase{"no byte rate, duration past 32 bits", 0xFFFFFFF0u, {1, 1, 1, 0, 1, 1}, UINT32_MAX, 1, "PCM",
                   0x100001},
        FormatCase{"bit rate past 32 bits", 1000, {1, 2, 44100, 0xFFFFFFFFu, 4, 16}, 0, UINT32_MAX, "PCM",
                   0x100001}));

// The format fields must lie inside the format chunk: those it does not
// hold read as 0 (the 14-byte header of early files has no bits per
// sample), and a chunk too small for the rates is refused, whatever
// follows it.
TEST(WavFormatChunk, FieldsOutsideTheChunkAreNotRead) {
    // Two 16-bit, two 32-bit and one 16-bit field make 14 bytes, so the chunk ends where bits per
    // sample would start. Reading on would take 'd' and 'a' of the next chunk id as 0x6164.
    const Bytes rates = Bytes().LE16(2).LE16(1).LE32(22050).LE32(11025).LE16(512);
    const auto early = LoadWav(RiffWave(1000, Bytes().Chunk("fmt ", rates).Chunk("data", Bytes().Fill(64, 0x77))), Via::Memory);
    ASSERT_EQ(early.result, ZAN_OK);
    const ZanStreamFormat format = early.Format(0);
    EXPECT_EQ(format.format.audio.formatTag, 2u);
    EXPECT_EQ(format.format.audio.blockAlign, 512u);
    EXPECT_EQ(format.format.audio.bitsPerSample, 0u) << "not the 'da' of the data chunk";

    // A full valid format follows each of these sizes, so a parser that ignored the size field
    // would load the file. Even 13 is refused, as it ends inside the block align; the 14 bytes
    // above are accepted.
    for (uint32_t size : {0u, 4u, 12u, 13u}) {
        Bytes chunks = Bytes().Text("fmt ").LE32(size).Append(WaveFormatPayload(kCd));
        EXPECT_EQ(LoadWav(RiffWave(1000, chunks), Via::Memory).result, ZAN_E_FAIL) << size;
    }
}

// ---- failures -------------------------------------------------------------

struct FailCase {
    const char* name;
    // The whole file, starting with its RIFF header, so that a case can break the header itself.
    Bytes bytes;
};

void PrintTo(const FailCase& c, std::ostream* os) { *os << c.name; }

// Combine pairs each broken file with both sources and yields a tuple, which is why the parameter
// is not a plain FailCase.
class WavRejects : public ::testing::TestWithParam<std::tuple<FailCase, Via>> {};

TEST_P(WavRejects, LoadFailsAndSetsNothing) {
    const auto& [c, via] = GetParam();
    const auto run = LoadWav(c.bytes, via);
    EXPECT_EQ(run.result, ZAN_E_FAIL) << c.name;
    EXPECT_EQ(run.StreamCount(), 0u);
    EXPECT_EQ(run->GetFormatCount(), 0u);
    // Even a failed load leaves two keys, the media type with value 0 and the seekable flag.
    // Callers can therefore ask for the type without checking the result first.
    EXPECT_EQ(Keys(run), (std::vector<uint32_t>{1, 16})) << c.name;
    EXPECT_EQ(run.U32(KeyMediaType), 0u);
    EXPECT_EQ(run.U32(KeySeekable), 1u);
}

// Shared by the cases in which something other than the format chunk is wrong or in the way.
const Bytes kFmt = Bytes().Chunk("fmt ", WaveFormatPayload(kCd));

// The oversized JUNK has its payload at offset 20; in 32-bit arithmetic 20 + 0xFFFFFFF0 would wrap
// to 4 and send the walk backwards. The LIST of 5 bytes is skipped as 6, so the walk lands on "mt
// " and never sees "fmt ". Several cases do hold a valid format chunk, which shows that the broken
// part before it decides.
INSTANTIATE_TEST_SUITE_P(
    Headers, WavRejects,
    ::testing::Combine(
        ::testing::Values(
            FailCase{"empty", Bytes()}, FailCase{"three bytes", Bytes().Text("RIF")},
            FailCase{"RIFX", Bytes().Text("RIFX").LE32(36).Text("WAVE").Append(kFmt)},
            FailCase{"AVI form", Bytes().Text("RIFF").LE32(36).Text("AVI ").Append(kFmt)},
            FailCase{"upper-case FMT", Bytes().Text("RIFF").LE32(36).Text("WAVE").Chunk("FMT ", WaveFormatPayload(kCd))},
            FailCase{"no format chunk", RiffWave(36, Bytes().Chunk("data", Bytes().Zeros(64)))},
            FailCase{"header only", RiffWave(4, Bytes())},
            // The walk: a size that runs past the end, or that ends right at it.
            FailCase{"chunk runs past the end",
                     RiffWave(1000, Bytes().Text("JUNK").LE32(0xFFFFFFF0u).Append(kFmt))},
            FailCase{"chunk ends at the end", RiffWave(1000, Bytes().Chunk("JUNK", Bytes().Zeros(30)))},
            FailCase{"zero-size chunks to the end", RiffWave(1000, Bytes().Text("JUNK").LE32(0).Text("JUNK").LE32(0)
                                                                      .Text("JUNK").LE32(0).Text("JUNK").LE32(0))},
            // A pad byte left out puts the next chunk one byte off.
            FailCase{"odd chunk without its pad byte",
                     RiffWave(1000, Bytes().Text("LIST").LE32(5).Zeros(5).Append(kFmt))},
            FailCase{"chunk header cut short", RiffWave(1000, Bytes().Text("JUNK").U8(4))}),
        ::testing::Values(Via::Memory, Via::File)));

// ---- the chunk walk to the format chunk -----------------------------------

struct WalkCase {
    const char* name;
    // Complete chunks with their padding, placed between "WAVE" and the format chunk.
    Bytes chunksBeforeFmt;
    // The parser accepts "fmt_" as well as "fmt ", so the id can be changed per case.
    const char* fmtId = "fmt ";
};

void PrintTo(const WalkCase& c, std::ostream* os) { *os << c.name; }

// As in the rejection suite, each case runs over memory and over a file, because skipping a chunk
// means a seek in the source.
class WavWalk : public ::testing::TestWithParam<std::tuple<WalkCase, Via>> {};

// Broadcast WAV puts "bext" first, other writers JUNK, LIST or even data;
// each is skipped by its padded size until the format chunk.
TEST_P(WavWalk, FindsTheFormatChunk) {
    const auto& [c, via] = GetParam();
    // A copy, because the parameter is const and the next line appends to it.
    Bytes chunks = c.chunksBeforeFmt;
    // The data size of 0 matters: it leaves the duration to the RIFF size, so 1764036 * 1000 /
    // 176400 = 10000 holds whatever comes before the format chunk.
    chunks.Chunk(c.fmtId, WaveFormatPayload(kCd)).Text("data").LE32(0);
    const auto run = LoadWav(RiffWave(1764036, chunks), via);
    ASSERT_EQ(run.result, ZAN_OK) << c.name;
    EXPECT_EQ(run.Duration(), 10000u) << "the duration still counts the RIFF size";
    const ZanStreamFormat format = run.Format(0);
    EXPECT_EQ(format.format.audio.samplesPerSec, 44100u) << c.name;
    EXPECT_EQ(format.format.audio.channels, 2u);
    EXPECT_EQ(format.format.audio.bitsPerSample, 16u);
    EXPECT_EQ(format.codecId, 0x100001u);
    EXPECT_EQ(run.U32(KeyMediaType), 1u);
}

// Each chunk is a bare 8-byte header, so the walk advances by 8 bytes a step. This spends the
// walk's steps quickly while using few bytes.
Bytes ZeroSizeChunks(int n) {
    Bytes b;
    for (int i = 0; i < n; ++i) b.Text("JUNK").LE32(0);
    return b;
}

// The format chunk header must lie within the first MiB: a JUNK payload of
// this size puts it at the last 8 bytes of that MiB.
constexpr uint32_t kLargestJunk = (1u << 20) - 12 - 8 - 8;

// The last case has a payload of 1048576 - 28 = 1048548 bytes starting at offset 20, so the format
// header occupies 1048568 to 1048576 and just fits. The odd sizes 603, 1 and 5 check that the pad
// byte is counted, and 100 empty chunks have to stay within the step budget.
INSTANTIATE_TEST_SUITE_P(
    Chunks, WavWalk,
    ::testing::Combine(
        ::testing::Values(WalkCase{"fmt first", Bytes()}, WalkCase{"fmt_ first", Bytes(), "fmt_"},
                          WalkCase{"bext first", Bytes().Chunk("bext", Bytes().Fill(602, 'b'))},
                          WalkCase{"JUNK first", Bytes().Chunk("JUNK", Bytes().Zeros(28))},
                          WalkCase{"odd LIST and its pad byte", Bytes().Chunk("LIST", Bytes().Text("INFOx"))},
                          WalkCase{"several", Bytes()
                                                  .Chunk("JUNK", Bytes().Zeros(4))
                                                  .Chunk("bext", Bytes().Zeros(603))
                                                  .Chunk("LIST", Bytes().Zeros(1))},
                          WalkCase{"data before fmt", Bytes().Chunk("data", Bytes().Zeros(1000))},
                          WalkCase{"fmt_ after JUNK", Bytes().Chunk("JUNK", Bytes().Zeros(2)), "fmt_"},
                          WalkCase{"zero-size chunks", ZeroSizeChunks(100)},
                          WalkCase{"fmt header ends at 1 MiB", Bytes().Chunk("JUNK", Bytes().Zeros(kLargestJunk))}),
        ::testing::Values(Via::Memory, Via::File)));

TEST(WavWalkLimit, FormatChunkBeyondTheFirstMiBIsRefused) {
    // The first size is the smallest even step over the limit: the format header then ends at
    // 1048578, 2 bytes past the first MiB. Evenness keeps a pad byte from shifting the result.
    for (uint32_t junk : {kLargestJunk + 2, 1u << 20, 3u << 20}) {
        Bytes chunks = Bytes().Chunk("JUNK", Bytes().Zeros(junk)).Append(kFmt);
        for (Via via : {Via::Memory, Via::File}) {
            const auto run = LoadWav(RiffWave(1764036, chunks), via);
            EXPECT_EQ(run.result, ZAN_E_FAIL) << junk;
            // Skipping does not read the skipped bytes.
            EXPECT_LE(run.SystemReads(), 2u);
        }
    }
}

// 20000 headers take 160000 bytes, far less than 1 MiB, so the distance limit cannot be what ends
// this walk. The valid format chunk behind them would load if it were reached.
TEST(WavWalkLimit, ManyTinyChunksEndTheWalk) {
    // Far more empty chunks than any writer emits; the walk stops on its
    // step budget rather than reading on.
    EXPECT_EQ(LoadWav(RiffWave(1764036, ZeroSizeChunks(20000).Append(kFmt)), Via::Memory).result, ZAN_E_FAIL);
}

TEST(WavFile, HeaderCostsOneSystemRead) {
    // The 100000 bytes behind the header would need further reads if the parser touched them; the
    // count of 1 shows that it does not.
    const auto plain = LoadWav(WavHeader(1764036).Append(Bytes().Zeros(100000)), Via::File);
    ASSERT_EQ(plain.result, ZAN_OK);
    EXPECT_EQ(plain.SystemReads(), 1u);
    // Skipping "bext" must stay inside the bytes already buffered, so a chunk of this size before
    // the format costs no second read.
    const auto bext = LoadWav(RiffWave(1764036, Bytes().Chunk("bext", Bytes().Zeros(602)).Append(kFmt)), Via::File);
    ASSERT_EQ(bext.result, ZAN_OK);
    EXPECT_EQ(bext.SystemReads(), 1u);
}

// The files under tests/media: the whole header comes from the first
// read-ahead window.
TEST(WavFile, MediaFilesCostOneSystemRead) {
    // The names cover PCM, ADPCM, A-law and MP3, so the read count is held for compressed formats
    // too.
    for (const char* name : {"wav_pcm16_8k_mono.wav", "wav_ima_adpcm_11k_stereo.wav", "wav_ms_adpcm_16k_mono.wav",
                             "wav_alaw_8k_mono.wav", "wav_mp3_32k_22k_mono.wav"}) {
        const auto wav = zantest::LoadFile<WavParser>(zantest::MediaFile(name));
        EXPECT_EQ(wav.result, ZAN_OK) << name;
        EXPECT_EQ(wav.SystemReads(), 1u) << name;
    }
}

// Shorter than a whole header: the missing bytes read as 0.
TEST(WavShort, MissingFieldsReadAsZero) {
    // The chunk declares 16 bytes but the file ends after 8 of them. Unlike a declared size below
    // 14, this is accepted, because the stated size decides and not the bytes present.
    const Bytes cut = RiffWave(1000, Bytes().Text("fmt ").LE32(16).LE16(1).LE16(2).LE32(8000));
    const auto run = LoadWav(cut, Via::Memory);
    ASSERT_EQ(run.result, ZAN_OK);
    const ZanStreamFormat format = run.Format(0);
    EXPECT_EQ(format.format.audio.formatTag, 1u);
    EXPECT_EQ(format.format.audio.channels, 2u);
    EXPECT_EQ(format.format.audio.samplesPerSec, 8000u);
    EXPECT_EQ(format.format.audio.avgBytesPerSec, 0u);
    EXPECT_EQ(format.format.audio.bitsPerSample, 0u);
    // Byte rate and bits per sample are both 0 here, so neither form of the duration rule has a
    // divisor.
    EXPECT_EQ(run.Duration(), 0u);
}

// ---- DetectWav ------------------------------------------------------------

struct DetectCase {
    const char* name;
    Bytes bytes;
    // The code is 0 when the detector does not recognise the bytes.
    MediaTypeCode code;
};

void PrintTo(const DetectCase& c, std::ostream* os) { *os << c.name; }

class WavDetector : public ::testing::TestWithParam<DetectCase> {};

TEST_P(WavDetector, RiffAnySizeWave) {
    const DetectCase& c = GetParam();
    // Declared before the handle that points to it, so it is destroyed after it.
    MemorySource memory(c.bytes.vec());
    SourceHandle handle(&memory);
    // Inputs of 4 bytes or fewer are left at the start, so the seek stays inside the data.
    if (c.bytes.size() > 4) handle.Seek(3, SeekBegin);  // the detector seeks to 0 itself
    EXPECT_EQ(DetectWav(handle, u"x.wav"), c.code) << c.name;
}

// The detector looks at "RIFF" and "WAVE" and ignores the size between them, which may be 0 or all
// ones. The "cut" case is 11 bytes long, one short of the 12 it needs.
INSTANTIATE_TEST_SUITE_P(
    Signatures, WavDetector,
    ::testing::Values(DetectCase{"header", WavHeader(1764036), 1},
                      DetectCase{"any size", Bytes().Text("RIFF").LE32(0xFFFFFFFFu).Text("WAVE"), 1},
                      DetectCase{"JUNK first", RiffWave(0, Bytes().Chunk("JUNK", Bytes().Zeros(4))), 1},
                      DetectCase{"AVI", Bytes().Text("RIFF").LE32(4).Text("AVI "), 0},
                      DetectCase{"RIFX", Bytes().Text("RIFX").LE32(4).Text("WAVE"), 0},
                      DetectCase{"cut", Bytes().Text("RIFF").LE32(4).Text("WAV"), 0},
                      DetectCase{"empty", Bytes(), 0}));

}  // namespace
}  // namespace zan
