// Raw DV: the system, picture and sound from the first frame's packs, the
// duration from the file's size, the detector.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

#include "common/Harness.h"
#include "io/CodecIds.h"
#include "io/MemorySource.h"
#include "parsers/dv/DvParser.h"
#include "unit/dv/DvTestSupport.h"

namespace zan {
namespace {

using dvtest::Frame;

// Checks the DV parser and its detector against frames built in memory, so that each expected
// value can be traced to a field of the fixture. A ProfileCase row pairs a frame description with
// the facts it must give. The small functions below change a few fields of the default 625-line
// frame, and dvtest::File turns the result into bytes for the parameterised test to load. The
// other tests bend such a file: a reserved sound code, a cut, a shift by one byte, or a sparse 4
// GiB file, where the reads are bounded too.
struct ProfileCase {
    const char* name;
    Frame frame;
    uint32_t frames;
    uint32_t width, height;
    double rate;
    uint32_t durationMs;
    uint32_t audioStreams;
    uint32_t sampleRate;
    uint32_t aspectX, aspectY;
    const char* chroma;
};

// GoogleTest finds this by argument-dependent lookup, so it has to stay in the namespace of
// ProfileCase; without it a failing row is printed as raw bytes.
void PrintTo(const ProfileCase& c, std::ostream* os) { *os << c.name; }

class DvProfiles : public ::testing::TestWithParam<ProfileCase> {};

TEST_P(DvProfiles, PictureSoundAndDuration) {
    const ProfileCase& c = GetParam();
    const auto dv = zantest::Load<DvParser>(dvtest::File(c.frame, c.frames));
    ASSERT_TRUE(dv.ok());
    EXPECT_EQ(dv.U32(KeyMediaType), MediaDv);
    EXPECT_EQ(dv.Duration(), c.durationMs);
    EXPECT_EQ(dv.U32(KeyFrameCount), c.frames);
    // Asserted rather than expected, so that a wrong count ends the test before the streams are
    // indexed. Stream 0 is the picture, and the sound streams follow from 1.
    ASSERT_EQ(dv.StreamCount(), 1 + c.audioStreams);
    const ZanStreamInfo video = dv.Stream(0);
    EXPECT_EQ(zantest::CodecName(video), "DV");
    EXPECT_EQ(dv.Format(0).codecId, kCodecDv);
    EXPECT_EQ(video.format.video.width, c.width);
    EXPECT_EQ(video.format.video.height, c.height);
    EXPECT_DOUBLE_EQ(video.format.video.frameRate, c.rate);
    EXPECT_EQ(video.format.video.aspectX, c.aspectX);
    EXPECT_EQ(video.format.video.aspectY, c.aspectY);
    EXPECT_EQ(dv.U32(ZAN_ITEM_KEY(ZAN_KeyBitDepth, 0)), 8u);
    EXPECT_EQ(dv.Text(ZAN_ITEM_KEY(ZAN_KeyChromaSubsampling, 0)), c.chroma);
    for (uint32_t i = 1; i <= c.audioStreams; ++i) {
        const ZanStreamInfo audio = dv.Stream(i);
        EXPECT_EQ(zantest::CodecName(audio), "PCM");
        EXPECT_EQ(dv.Format(i).codecId, kCodecPcm);
        EXPECT_EQ(audio.format.audio.channels, 2);
        EXPECT_EQ(audio.format.audio.samplesPerSec, c.sampleRate);
        // The row with 12-bit sound (qu 1) is held to 16 as well, so this is not the stored sample
        // size.
        EXPECT_EQ(audio.format.audio.bitsPerSample, 16);
    }
}

Frame Pal() { return Frame{}; }
Frame Ntsc169() {
    Frame f;
    f.system625 = false;
    f.disp = 2;
    return f;
}
// 12-bit sound at 32 kHz carries four channels, which the row expects as two stereo streams.
Frame Pal32k12bit() {
    Frame f;
    f.smp = 2;
    f.qu = 1;
    return f;
}
// videoStype 4 doubles the frame to 288000 bytes, and audioStype 2 brings the second stereo
// stream.
Frame Dv50() {
    Frame f;
    f.videoStype = 0x04;
    f.audioStype = 2;
    return f;
}
Frame Hd1080() {
    Frame f;
    f.videoStype = 0x14;
    f.audio = false;
    return f;
}
Frame Hd720Ntsc() {
    Frame f;
    f.system625 = false;
    f.videoStype = 0x18;
    f.smp = 1;
    return f;
}

// Durations are cut to whole milliseconds: three NTSC frames last 3 * 1001 / 30 = 100.1, so 100,
// and two frames of 720p60 last 33.4, so 33. Both HD rows expect 4:3 because their disp stays 0.
// The names become test names, so they must be unique and alphanumeric.
INSTANTIATE_TEST_SUITE_P(
    Systems, DvProfiles,
    ::testing::Values(ProfileCase{"Pal25Mbit", Pal(), 3, 720, 576, 25.0, 120, 1, 48000, 4, 3, "4:2:0"},
                      ProfileCase{"Ntsc25MbitWide", Ntsc169(), 3, 720, 480, 30000.0 / 1001, 100, 1, 48000, 16, 9, "4:1:1"},
                      ProfileCase{"FourChannels12Bit32k", Pal32k12bit(), 1, 720, 576, 25.0, 40, 2, 32000, 4, 3, "4:2:0"},
                      ProfileCase{"Pal50Mbit", Dv50(), 2, 720, 576, 25.0, 80, 2, 48000, 4, 3, "4:2:2"},
                      ProfileCase{"Hd1080i50", Hd1080(), 1, 1440, 1080, 25.0, 40, 0, 0, 4, 3, "4:2:2"},
                      ProfileCase{"Hd720p60", Hd720Ntsc(), 2, 960, 720, 60000.0 / 1001, 33, 1, 44100, 4, 3, "4:2:2"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(DvParser, ReservedSoundCodesGiveNoAudio) {
    Frame f;
    // Outside the three rates the fixture knows (0 to 2). The sound pack is still written, so the
    // parser has to turn it down by its content.
    f.smp = 5;
    const auto dv = zantest::Load<DvParser>(dvtest::File(f, 1));
    ASSERT_TRUE(dv.ok());
    EXPECT_EQ(dv.StreamCount(), 1u);
    EXPECT_EQ(dv.Bool(KeyHasAudio), 0u);
}

TEST(DvParser, CutFileKeepsItsFirstFrameAndNoDuration) {
    std::vector<uint8_t> cut = dvtest::File(Pal(), 1);
    // Keeps the first sequence of 12000 bytes and 1000 bytes of the second. The sound pack of
    // sequence 0 sits in block 54, before the cut, so the sound stream is still found, while 13000
    // bytes hold no whole frame of 144000.
    cut.resize(13000);
    const auto dv = zantest::Load<DvParser>(cut);
    ASSERT_TRUE(dv.ok());
    EXPECT_EQ(dv.Duration(), 0u);
    EXPECT_EQ(dv.StreamCount(), 2u);
}

TEST(DvDetector, DifSequenceAtTheStart) {
    const std::vector<uint8_t> good = dvtest::File(Pal(), 1);
    std::vector<uint8_t> shifted(good.begin() + 1, good.end());
    std::vector<uint8_t> noVideo = good;
    noVideo[7 * 80] = 0x56;  // a VAUX block where the first video block belongs
    // The list deduces a single pair type, so the zeros are written 0u to match the type of
    // MediaDv.
    for (const auto& [bytes, expected] : {std::pair{good, MediaDv}, std::pair{shifted, 0u}, std::pair{noVideo, 0u},
                                         std::pair{std::vector<uint8_t>(1000, 0), 0u}}) {
        MemorySource memory(bytes);
        SourceHandle handle(&memory);
        EXPECT_EQ(DetectDv(handle, u""), expected);
        // Parser and detector must agree on each input, so a change to the checks of one has to be
        // made in the other.
        EXPECT_EQ(zantest::Load<DvParser>(bytes).ok(), expected != 0);
    }
}

// A 4 GiB recording: the first two DIF sequences are all that is read.
TEST(DvParser, FourGigabyteRecordingIsOneRead) {
#ifdef _WIN32
    GTEST_SKIP() << "needs a sparse file";
#endif
    constexpr uint64_t kSize = uint64_t{4} << 30;
    const std::vector<uint8_t> frame = dvtest::File(Pal(), 1);
    zantest::TempDir dir;
    const auto path = dir.WriteSparse("big.dv", frame, kSize);
    if (path.empty()) GTEST_SKIP() << "no sparse file";
    const auto start = std::chrono::steady_clock::now();
    const auto dv = zantest::LoadFile<DvParser>(path);
    const auto elapsed = std::chrono::steady_clock::now() - start;
    ASSERT_TRUE(dv.ok());
    // 4294967296 / 144000 is 29826 and a fraction; the part frame at the end does not count.
    EXPECT_EQ(dv.U32(KeyFrameCount), static_cast<uint32_t>(kSize / 144000));
    // The division comes first and drops the part frame, giving 29826 * 40 = 1193040 ms.
    // Multiplying first would add some milliseconds for it.
    EXPECT_EQ(dv.Duration(), static_cast<uint32_t>(kSize / 144000 * 40));
    EXPECT_LE(dv.SystemReads(), 2u);
    EXPECT_LE(dv.SystemBytes(), 64u * 1024);
    std::printf("[ cost     ] DV as 4 GiB: %llu reads, %llu bytes, %lld us\n",
                static_cast<unsigned long long>(dv.SystemReads()), static_cast<unsigned long long>(dv.SystemBytes()),
                static_cast<long long>(std::chrono::duration_cast<std::chrono::microseconds>(elapsed).count()));
}

}  // namespace
}  // namespace zan
