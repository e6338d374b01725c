// WAV beyond the original parser: RF64 and BW64 sizes in ds64, broadcast
// WAV (bext, iXML), tags after the data chunk, and the duration from the
// data chunk's size.
#include <gtest/gtest.h>

#include <filesystem>

#include "common/Harness.h"
#include "common/TestSupport.h"
#include "parsers/audio/WavParser.h"
#include "unit/tags/TagTestSupport.h"

namespace zan {
namespace {

using zantest::Bytes;
using zantest::WaveFields;
using zantest::WaveFormatPayload;

constexpr WaveFields kMono16{1, 1, 8000, 16000, 2, 16};

// "RF64"/"BW64", size all ones, "WAVE", ds64 (RIFF size, data size,
// sample count, empty table), fmt, then a data chunk whose size is in ds64.
Bytes LargeWav(const char* form, uint64_t riffSize, uint64_t dataSize, size_t dataBytesPresent) {
    return Bytes()
        .Text(form).LE32(0xFFFFFFFFu).Text("WAVE")
        .Chunk("ds64", Bytes().LE64(riffSize).LE64(dataSize).LE64(dataSize / 2).LE32(0))
        .Chunk("fmt ", WaveFormatPayload(kMono16))
        .Text("data").LE32(0xFFFFFFFFu).Zeros(dataBytesPresent);
}

TEST(WavLarge, Rf64AndBw64TakeTheirSizesFromDs64) {
    for (const char* form : {"RF64", "BW64"}) {
        // 6 GB of data: 375000 s at 16000 bytes a second.
        const uint64_t data = 6000000000ull;
        const auto wav = zantest::Load<WavParser>(LargeWav(form, data + 100, data, 64));
        ASSERT_TRUE(wav.ok()) << form;
        EXPECT_EQ(wav.U32(KeyMediaType), MediaWav);
        EXPECT_EQ(wav.Duration(), 375000000u) << form;
        EXPECT_EQ(wav.U32(KeyAudioBitRate), 128000u);
        MemorySource memory(LargeWav(form, 1000, 100, 10).vec());
        SourceHandle handle(&memory);
        EXPECT_EQ(DetectWav(handle, nullptr), MediaWav) << form;
    }
    // Without ds64 the sizes of all ones stay what they say.
    Bytes noDs64 = Bytes().Text("RF64").LE32(0xFFFFFFFFu).Text("WAVE").Chunk("fmt ", WaveFormatPayload(kMono16))
                       .Text("data").LE32(0xFFFFFFFFu).Zeros(10);
    const auto plain = zantest::Load<WavParser>(noDs64);
    ASSERT_TRUE(plain.ok());
    EXPECT_EQ(plain.Duration(), 268435455u);
    EXPECT_FALSE(zantest::Load<WavParser>(Bytes().Text("RF65").LE32(0).Text("WAVE")).ok());
}

// A 4 GiB RF64 file (a sparse file): the header, and nothing of the data.
TEST(WavLarge, FourGigabyteFileCostsOneRead) {
    const uint64_t size = (4ull << 30) + 4096;
    const Bytes head = LargeWav("RF64", size - 8, size - 80, 0);
    zantest::TempDir dir;
    const auto path = dir.WriteSparse("large.rf64", head.vec(), size);
    if (path.empty()) GTEST_SKIP() << "no sparse files here";
    const auto wav = zantest::LoadFile<WavParser>(path);
    ASSERT_TRUE(wav.ok());
    EXPECT_EQ(wav.Duration(), static_cast<uint32_t>((size - 80) * 1000 / 16000));
    EXPECT_EQ(wav.SystemReads(), 1u);
}

TEST(WavBroadcast, BextFieldsAndIxml) {
    Bytes bext;
    bext.Text("A take in the rain").Zeros(256 - 18).Text("Field Recorder 2").Zeros(16).Zeros(32)
        .Text("2024-05-01").Text("12:34:56").LE64(172800000ull).LE16(1).Zeros(64 + 10 + 180).Text("A=PCM");
    const Bytes file = zantest::RiffWave(1000, Bytes()
                                                   .Chunk("bext", bext)
                                                   .Chunk("fmt ", WaveFormatPayload(kMono16))
                                                   .Chunk("iXML", Bytes().Text("<BWFXML/>"))
                                                   .Chunk("data", Bytes().Zeros(160)));
    const auto wav = zantest::Load<WavParser>(file);
    ASSERT_TRUE(wav.ok());
    EXPECT_EQ(wav.Text(KeyDescription), "A take in the rain");
    EXPECT_EQ(wav.Text(KeyComment), "A take in the rain");
    EXPECT_EQ(wav.Text(KeyOriginator), "Field Recorder 2");
    EXPECT_EQ(wav.Text(KeyDate), "2024-05-01T12:34:56");
    EXPECT_EQ(wav.Text(KeyYear), "2024");
    EXPECT_EQ(wav.U64(KeyTimeReference), 172800000u);
    EXPECT_EQ(wav.Bool(KeyHasIxml), 1u);
    EXPECT_EQ(wav.Duration(), 10u) << "160 bytes of data at 16000 bytes a second";
    // A bext chunk too short for its fixed fields sets nothing.
    const auto cut = zantest::Load<WavParser>(zantest::RiffWave(
        1000, Bytes().Chunk("bext", Bytes().Text("short")).Chunk("fmt ", WaveFormatPayload(kMono16))));
    ASSERT_TRUE(cut.ok());
    EXPECT_FALSE(cut.Has(KeyOriginator));
    EXPECT_FALSE(cut.Has(KeyHasIxml));
}

// Tags that writers append after the sound: LIST/INFO and "id3 " chunks,
// a cover in the ID3v2 tag.
TEST(WavTrailingTags, ListInfoAndId3AfterTheData) {
    const auto cover = zantest::PictureBytes(4);
    const Bytes id3 = zantest::Id3v23Tag(Bytes()
                                             .Append(zantest::Id3v23Frame("TALB", zantest::Id3Latin1("Late Album")))
                                             .Append(zantest::Id3v23Frame("APIC", zantest::Id3Apic(3, cover))));
    const Bytes chunks = Bytes()
                             .Chunk("fmt ", WaveFormatPayload(kMono16))
                             .Chunk("data", Bytes().Zeros(16001))  // odd: padded
                             .Append(Bytes().Text("LIST").LE32(4 + 8 + 6).Text("INFO").Text("INAM").LE32(6).Text("After").U8(0))
                             .Chunk("id3 ", id3);
    const auto wav = zantest::Load<WavParser>(zantest::RiffWave(static_cast<uint32_t>(chunks.size() + 4), chunks));
    ASSERT_TRUE(wav.ok());
    EXPECT_EQ(wav.Text(KeyTitle), "After");
    EXPECT_EQ(wav.Text(KeyAlbum), "Late Album");
    EXPECT_EQ(wav.Blob(KeyPicture), cover);
    EXPECT_EQ(wav.Duration(), 1000u) << "the data chunk, not the RIFF size with the tags";
}

// INFO tags give the facts of a music library in WAV files too, the raw
// ones (ISFT) only as their fact.
TEST(WavInfoTags, MusicLibraryFacts) {
    const Bytes info = Bytes()
                           .Text("INFO")
                           .Chunk("ITRK", Bytes().Text("7").U8(0))
                           .Chunk("ISFT", Bytes().Text("Lavf59.27.100").U8(0))
                           .Chunk("ICMT", Bytes().Text("A comment").U8(0))
                           .Chunk("ICRD", Bytes().Text("2021").U8(0));
    const Bytes chunks = Bytes().Chunk("fmt ", WaveFormatPayload(kMono16)).Chunk("LIST", info).Chunk("data", Bytes().Zeros(16));
    const auto wav = zantest::Load<WavParser>(zantest::RiffWave(static_cast<uint32_t>(chunks.size() + 4), chunks));
    ASSERT_TRUE(wav.ok());
    EXPECT_EQ(wav.U32(KeyTrackNumber), 7u);
    EXPECT_FALSE(wav.Has(KeyTrackTotal));
    EXPECT_EQ(wav.Text(KeyEncoder), "Lavf59.27.100");
    EXPECT_FALSE(wav.Has(KeyInfoIsft));  // as before: WAV files report no raw tags
    EXPECT_EQ(wav.Text(KeyComment), "A comment");
    EXPECT_EQ(wav.Text(KeyDate), "2021");
    EXPECT_EQ(wav.Text(KeyYear), "2021");
}

// The duration comes from the data chunk when its size is set; a size of
// 0 (a writer that never came back) keeps the RIFF rule.
TEST(WavDataDuration, DataSizeOrRiffSize) {
    const auto sized = zantest::Load<WavParser>(zantest::RiffWave(
        1600036, Bytes().Chunk("fmt ", WaveFormatPayload(kMono16)).Text("data").LE32(160000).Zeros(8)));
    EXPECT_EQ(sized.Duration(), 10000u);
    const auto unset = zantest::Load<WavParser>(zantest::RiffWave(
        1600036, Bytes().Chunk("fmt ", WaveFormatPayload(kMono16)).Text("data").LE32(0).Zeros(8)));
    EXPECT_EQ(unset.Duration(), 100002u);
    // A data size past the file is taken as stated; the chunks after it are
    // not looked for.
    const auto past = zantest::Load<WavParser>(zantest::RiffWave(
        100, Bytes().Chunk("fmt ", WaveFormatPayload(kMono16)).Text("data").LE32(0xFFFFFFF0u).Zeros(8)));
    EXPECT_EQ(past.Duration(), 268435455u);
}

}  // namespace
}  // namespace zan
