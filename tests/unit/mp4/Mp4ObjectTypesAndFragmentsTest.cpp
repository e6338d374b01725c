// MP4 as ffmpeg writes it beyond the simplest files (tests/media/mp4/): the
// object type of "mp4a" decides AAC or MPEG audio, and fragmented movies with
// and without "mehd" (and the reads they cost on a 1 GB file).
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "common/Harness.h"
#include "unit/mp4/Mp4TestSupport.h"
#include "core/AttributeKeys.h"
#include "io/CodecIds.h"
#include "parsers/mp4/Mp4Parser.h"

namespace zan {
namespace {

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
    Bytes trak = Box(
        "trak",
        Cat(tkhd, Box("mdia", Cat(Mdhd(12800, 0), Hdlr("vide", IsoName("VideoHandler")),
                                  Box("minf", Cat(Box("vmhd", Zeros(12)), Box("stbl", Stsd(Avc1Entry(64, 48)))))))));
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
    constexpr uint32_t kFragments = 1000;
    constexpr uint32_t kMediaBytes = 1u << 20;
    // Each fragment's moof and mdat header, then its media data as a hole
    // (the data is never read); the last media data ends the file.
    const Bytes moof = Fragment(25, 512);
    const Bytes mdat = Cat(Be32(8 + kMediaBytes), Text("mdat"));
    const Bytes fragment = Cat(moof, mdat);
    std::vector<zantest::TempDir::Part> parts = {{0, Cat(Ftyp("iso5"), FragmentedMovie(0))}};
    uint64_t at = parts[0].bytes.size();
    for (uint32_t i = 0; i < kFragments; ++i) {
        parts.push_back({at, fragment});
        at += fragment.size() + kMediaBytes;
    }
    const std::filesystem::path path = dir.WriteSparse("big_fragmented.mp4", at, parts);
    ASSERT_FALSE(path.empty()) << "no sparse file";
    ASSERT_GT(std::filesystem::file_size(path), 1000u * kMediaBytes);
    const auto p = zantest::LoadFile<Mp4Parser>(path);
    ASSERT_EQ(p.result, ZAN_OK);
    EXPECT_EQ(p->GetDurationMs(), 1000000u) << "1000 x 25 x 512 / 12800 s";
    const uint64_t reads = p.SystemReads();
    RecordProperty("system_reads", static_cast<int>(reads));
    EXPECT_LE(reads, 3u * kFragments + 10) << reads;
}

}  // namespace
}  // namespace zan
