// Fixtures built in code for the files of common tools (tests/media) that no tool
// here writes in every variant: MPEG-2.5 at every rate and channel mode,
// AVI MPEG-4 Part 2 codes in every case, MP3 object types in "mp4a", PCM
// with a "fact" chunk, and fragmented MP4 with "mehd" (and the reads it
// costs on a 1 GB file).
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "common/Harness.h"
#include "unit/audio/AudioTestSupport.h"
#include "unit/mp4/Mp4TestSupport.h"
#include "common/Readers.h"
#include "common/TestSupport.h"
#include "core/AttributeKeys.h"
#include "io/CodecIds.h"
#include "io/FileSource.h"
#include "parsers/audio/Mp3Parser.h"
#include "parsers/audio/WavParser.h"
#include "parsers/avi/AviParser.h"
#include "parsers/mp4/Mp4Parser.h"

namespace zan {
namespace {

// ---- MPEG-2.5 Layer III: padded and unpadded frames alternate -----------

struct Mpeg25Case {
    uint32_t rateIndex;  // 0 11025, 1 12000, 2 8000
    uint32_t mode;       // 0 stereo, 1 joint, 2 dual, 3 mono
    uint32_t bitRateIndex;
};

class Mpeg25 : public ::testing::TestWithParam<Mpeg25Case> {};

TEST_P(Mpeg25, EveryRateAndModeIsRead) {
    const Mpeg25Case& c = GetParam();
    // Sync, version 00 (MPEG-2.5), layer 01 (III), no CRC.
    const uint32_t base = 0xFFE20000u | (c.bitRateIndex << 12) | (c.rateIndex << 10) | (c.mode << 6);
    audiotest::ByteVec file;
    for (int i = 0; i < 40; ++i) {
        const uint32_t header = base | (i % 2 == 1 ? 0x200u : 0u);
        const audiotest::ByteVec frame = audiotest::MpegFrame(header);
        ASSERT_GT(frame.size(), 4u);
        file.insert(file.end(), frame.begin(), frame.end());
    }
    auto l = zantest::Load<Mp3Parser>(file);
    ASSERT_EQ(l.result, ZAN_OK) << std::hex << base;
    const ZanStreamFormat f = l.Format(0);
    EXPECT_EQ(f.codecId, kCodecMpeg25Layer3);
    constexpr uint32_t kRates[] = {11025, 12000, 8000};
    EXPECT_EQ(f.format.audio.samplesPerSec, kRates[c.rateIndex]);
    EXPECT_EQ(f.format.audio.channels, c.mode == 3 ? 1u : 2u);
}

std::vector<Mpeg25Case> Mpeg25Cases() {
    std::vector<Mpeg25Case> cases;
    for (uint32_t rate = 0; rate < 3; ++rate) {
        for (uint32_t mode = 0; mode < 4; ++mode) {
            for (uint32_t bitRate : {1u, 2u, 4u, 8u}) cases.push_back({rate, mode, bitRate});
        }
    }
    return cases;
}

INSTANTIATE_TEST_SUITE_P(RatesModes, Mpeg25, ::testing::ValuesIn(Mpeg25Cases()));

// ---- AVI: MPEG-4 Part 2 codes in any case --------------------------------

struct FourccCase {
    const char* code;
    const char* name;
    uint32_t codecId;
};

class AviMpeg4Codes : public ::testing::TestWithParam<FourccCase> {};

TEST_P(AviMpeg4Codes, NameAndId) {
    const FourccCase& c = GetParam();
    zantest::Bytes strf = zantest::Bytes().LE32(40).LE32(64).LE32(48).LE16(1).LE16(24).Text(c.code).Zeros(20);
    zantest::Bytes strh = zantest::Bytes().Text("vids").Text(c.code).Zeros(12).LE32(1).LE32(25).LE32(0).LE32(5).Zeros(
        24);
    zantest::Bytes file;
    file.OpenChunk("RIFF").Text("AVI ").OpenList("hdrl");
    file.OpenChunk("avih").LE32(40000).Zeros(12).LE32(5).Zeros(36).Close();
    file.OpenList("strl").Chunk("strh", strh).Chunk("strf", strf).Close();
    file.Close().Close();
    ASSERT_EQ(file.OpenCount(), 0u);
    auto l = zantest::Load<AviParser>(file.vec());
    ASSERT_EQ(l.result, ZAN_OK) << c.code;
    EXPECT_EQ(zantest::CodecName(l.Stream(0)), c.name) << c.code;
    EXPECT_EQ(l.Format(0).codecId, c.codecId) << c.code;
}

INSTANTIATE_TEST_SUITE_P(
    Codes, AviMpeg4Codes,
    ::testing::Values(FourccCase{"XVID", "XviD", kCodecXvid}, FourccCase{"xvid", "XviD", kCodecXvid},
                      FourccCase{"XviD", "XviD", kCodecXvid}, FourccCase{"DIVX", "DivX", kCodecDivx},
                      FourccCase{"divx", "DivX", kCodecDivx}, FourccCase{"DX50", "DivX", kCodecDivx},
                      FourccCase{"dx50", "DivX", kCodecDivx}, FourccCase{"FMP4", "MPEG-4", kCodecMpeg4},
                      FourccCase{"fmp4", "MPEG-4", kCodecMpeg4},
                      // The table's own rows keep their answers.
                      FourccCase{"MP4V", "MPEG-4", kCodecMpeg4}, FourccCase{"DIV3", "DivX", kCodecDivx}));

// ---- WAV: PCM takes no duration from a "fact" chunk -----------------------

TEST(WavFact, PcmIgnoresTheSampleCountCompressedCountsSamples) {
    const auto file = [](uint16_t tag) {
        zantest::WaveFields f{tag, 1, 8000, 16000, 2, 16};
        return zantest::RiffWave(64036, zantest::Bytes()
                                            .Chunk("fmt ", zantest::WaveFormatPayload(f))
                                            .Chunk("fact", zantest::Bytes().LE32(4000))
                                            .Chunk("data", zantest::Bytes().Zeros(16)));
    };
    auto pcm = zantest::Load<WavParser>(file(1).vec());
    ASSERT_EQ(pcm.result, ZAN_OK);
    EXPECT_EQ(pcm.Duration(), 1u) << "the data chunk's 16 bytes at the byte rate, not the fact count";
    auto adpcm = zantest::Load<WavParser>(file(2).vec());
    ASSERT_EQ(adpcm.result, ZAN_OK);
    EXPECT_EQ(adpcm.Duration(), 500u) << "4000 samples at 8000 Hz";
}

// A fact chunk past the first 64 KiB is not looked at.
TEST(WavFact, OnlyWithinTheHeader) {
    zantest::WaveFields f{2, 1, 8000, 16000, 2, 4};
    const zantest::Bytes wav = zantest::RiffWave(64036, zantest::Bytes()
                                                            .Chunk("fmt ", zantest::WaveFormatPayload(f))
                                                            .Chunk("JUNK", zantest::Bytes().Zeros(70000))
                                                            .Chunk("fact", zantest::Bytes().LE32(4000)));
    auto l = zantest::Load<WavParser>(wav.vec());
    ASSERT_EQ(l.result, ZAN_OK);
    EXPECT_EQ(l.Duration(), 4002u);
}

// Fuzz finding: an INFO text tag whose data the file does not hold (it
// ends right after the tag's header) reads as no tag, and a tag cut short
// keeps what the file holds.
TEST(WavInfo, TagCutByTheEndOfTheFile) {
    const zantest::Bytes fmt = zantest::Bytes().Chunk("fmt ", zantest::WaveFormatPayload({}));
    const zantest::Bytes empty = zantest::RiffWave(
        1000, zantest::Bytes(fmt).Text("LIST").LE32(200).Text("INFO").Text("INAM").LE32(100));
    auto l = zantest::Load<WavParser>(empty.vec());
    ASSERT_EQ(l.result, ZAN_OK);
    EXPECT_FALSE(l.Has(KeyTitle));
    const zantest::Bytes cut = zantest::RiffWave(
        1000, zantest::Bytes(fmt).Text("LIST").LE32(200).Text("INFO").Text("IART").LE32(100).Text("Cut"));
    auto c = zantest::Load<WavParser>(cut.vec());
    ASSERT_EQ(c.result, ZAN_OK);
    EXPECT_EQ(c.Text16(KeyArtist), u"Cut");
}

// ---- MP4: the object type of "mp4a" decides AAC or MPEG audio -----------

struct ObjectTypeCase {
    uint8_t objectType;
    const char* name;
    uint32_t codecId;
};

class Mp4aObjectType : public ::testing::TestWithParam<ObjectTypeCase> {};

TEST_P(Mp4aObjectType, NamesTheCodec) {
    using namespace zan::test;
    const ObjectTypeCase& c = GetParam();
    // Without chunk offsets the first frame cannot be read: the name falls
    // back to the wave tag's.
    const Bytes entry = SoundEntry("mp4a", 2, 16, 44100, Esds(c.objectType, 128000, 128000, {0x12, 0x10}));
    auto p = LoadMp4(Box("moov", Cat(Mvhd(1000, 1000), AudioTrack(entry))));
    ASSERT_TRUE(p.ok());
    EXPECT_EQ(zantest::CodecName(p.Stream(0)), c.name);
    EXPECT_EQ(p.Format(0).codecId, c.codecId);
}

INSTANTIATE_TEST_SUITE_P(Types, Mp4aObjectType,
                         ::testing::Values(ObjectTypeCase{0x40, "MPEG-4 AAC", kCodecMpeg4Aac},
                                           ObjectTypeCase{0x67, "MPEG-4 AAC", kCodecMpeg4Aac},
                                           ObjectTypeCase{0x69, "MPEG Layer-3", kCodecMpegLayer3},
                                           ObjectTypeCase{0x6B, "MPEG Layer-3", kCodecMpegLayer3},
                                           ObjectTypeCase{0xA5, "MPEG-4 AAC", kCodecMpeg4Aac}));

// ---- fragmented MP4 -------------------------------------------------------

using zan::test::Be32;
using zan::test::Be64;
using zan::test::Box;
using zan::test::Cat;

test::Bytes FullBox(const char* type, uint32_t versionFlags, const test::Bytes& payload) {
    return Box(type, Cat(Be32(versionFlags), payload));
}

// moov with one video track (ID 1, time scale 12800) and mvex; mehd when
// mehdDuration is not 0 (movie time scale 1000).
test::Bytes FragmentedMovie(uint64_t mehdDuration) {
    using namespace zan::test;
    Bytes tkhd = Box("tkhd", Cat(Be32(0), Be32(0), Be32(0), Be32(1), Zeros(28), Be16(0), Zeros(2), Zeros(36),
                                 Be32(64u << 16), Be32(48u << 16)));
    Bytes trak = Box("trak", Cat(tkhd, Box("mdia", Cat(Mdhd(12800, 0), Hdlr("vide", IsoName("VideoHandler")),
                                                       Box("minf", Cat(Box("vmhd", Zeros(12)),
                                                                       Box("stbl", Stsd(Avc1Entry(64, 48)))))))));
    Bytes mvex = FullBox("trex", 0, Cat(Be32(1), Be32(1), Be32(512), Be32(0), Be32(0)));
    if (mehdDuration != 0) mvex = Cat(FullBox("mehd", 0x01000000, Be64(mehdDuration)), mvex);
    return Box("moov", Cat(Mvhd(1000, 0), trak, Box("mvex", mvex)));
}

// One moof: tfhd (track 1, default duration) and a trun of `samples`.
test::Bytes Fragment(uint32_t samples, uint32_t defaultDuration) {
    return Box("moof", Cat(FullBox("mfhd", 0, Be32(1)),
                           Box("traf", Cat(FullBox("tfhd", 0x020008, Cat(Be32(1), Be32(defaultDuration))),
                                           FullBox("trun", 0x000001, Cat(Be32(samples), Be32(0)))))));
}

TEST(Mp4Fragments, MehdGivesTheDurationElseTheFragmentsDo) {
    using namespace zan::test;
    const Bytes frags = Cat(Fragment(25, 512), Box("mdat", Zeros(64)), Fragment(25, 512), Box("mdat", Zeros(64)));
    auto summed = LoadMp4(Cat(Ftyp("iso5"), FragmentedMovie(0), frags));
    ASSERT_TRUE(summed.ok());
    EXPECT_EQ(summed->GetDurationMs(), 2000u) << "50 x 512 / 12800 s";
    EXPECT_DOUBLE_EQ(summed.Format(0).format.video.frameRate, 25.0);
    auto mehd = LoadMp4(Cat(Ftyp("iso5"), FragmentedMovie(3500), frags));
    ASSERT_TRUE(mehd.ok());
    EXPECT_EQ(mehd->GetDurationMs(), 3500u);
}

// 1 GB of fragments (1000 of 1 MB of media data each) is described from
// the fragment headers alone: a few reads per fragment, the media data
// never read.
TEST(Mp4Fragments, OneGigabyteFileReadsOnlyTheHeaders) {
    using namespace zan::test;
    zantest::TempDir dir;
    const std::filesystem::path path = dir / "big_fragmented.mp4";
    constexpr uint32_t kFragments = 1000;
    constexpr uint32_t kMediaBytes = 1u << 20;
    {
        std::ofstream out(path, std::ios::binary);
        const Bytes head = Cat(Ftyp("iso5"), FragmentedMovie(0));
        out.write(reinterpret_cast<const char*>(head.data()), static_cast<std::streamsize>(head.size()));
        const Bytes moof = Fragment(25, 512);
        for (uint32_t i = 0; i < kFragments; ++i) {
            out.write(reinterpret_cast<const char*>(moof.data()), static_cast<std::streamsize>(moof.size()));
            const Bytes mdat = Cat(Be32(8 + kMediaBytes), Text("mdat"));
            out.write(reinterpret_cast<const char*>(mdat.data()), static_cast<std::streamsize>(mdat.size()));
            // Sparse where the file system allows: the data is never read.
            out.seekp(kMediaBytes, std::ios::cur);
        }
        // The last media data ends the file.
        out.seekp(-1, std::ios::cur);
        out.put(0);
    }
    ASSERT_GT(std::filesystem::file_size(path), 1000u * kMediaBytes);
    FileSource file;
    ASSERT_NE(file.Open(path.u16string()), 0u);
    SourceHandle handle(&file);
    Mp4Parser parser(&handle, u"");
    ASSERT_EQ(parser.Load(), ZAN_OK);
    EXPECT_EQ(parser.GetDurationMs(), 1000000u) << "1000 x 25 x 512 / 12800 s";
    const uint64_t reads = file.SystemReads();
    RecordProperty("system_reads", static_cast<int>(reads));
    EXPECT_LE(reads, 3u * kFragments + 10) << reads;
    parser.DetachSource();
}

}  // namespace
}  // namespace zan
