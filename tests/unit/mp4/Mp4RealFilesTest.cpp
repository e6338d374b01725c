// Files made with ffmpeg (commands in tests/media/README.md); the expected
// values are those ffprobe reported when the files were made.
#include <gtest/gtest.h>

#include <cmath>

#include "unit/mp4/Mp4TestSupport.h"
#include "core/AttributeKeys.h"

namespace zan {
namespace {

using namespace zan::test;

const std::filesystem::path kMedia = std::filesystem::path(ZAN_TEST_MEDIA_DIR) / "mp4";

// 2020-01-02T03:04:05Z, the creation_time given to ffmpeg.
constexpr uint32_t kCreationUnix = 1577934245u;

struct VideoExpect {
    uint32_t codecId;
    const char* name;
    uint32_t width, height;
    double fps;
    const char* profile;  // attribute 204, null for none
};
struct AudioExpect {
    uint32_t codecId;
    const char* name;
    uint32_t rate;
    uint16_t channels;
    uint32_t bitRate;  // StreamFormat bit rate
};

struct RealFile {
    const char* file;
    MediaTypeCode code;
    uint32_t brandClass;
    std::optional<VideoExpect> video;
    AudioExpect audio;
    // ffprobe durations in ms: the format's (edit lists applied) and the
    // longest stream read with -ignore_editlist 1. The parser takes the
    // longest of the movie and media headers, which includes the samples
    // that the edit lists cut (AAC priming), so it matches the larger.
    double formatMs;
    double mediaMs;
};

const RealFile kFiles[] = {
    {"h264_baseline_aac.mp4", MediaMp4, 15,
     VideoExpect{0x10001, "H.264", 160, 120, 10.0, "H.264 Baseline@L1.1"},
     AudioExpect{0x100014, "MPEG-4 AAC", 22050, 1, 25205}, 1000.0, 1046.44},
    {"h264_main_aac.mp4", MediaMp4, 15, VideoExpect{0x10001, "H.264", 160, 120, 10.0, "H.264 Main@L1.1"},
     AudioExpect{0x100014, "MPEG-4 AAC", 22050, 1, 25205}, 1000.0, 1046.44},
    {"h264_high_aac.mp4", MediaMp4, 15, VideoExpect{0x10001, "H.264", 160, 120, 10.0, "H.264 High@L1.0"},
     AudioExpect{0x100014, "MPEG-4 AAC", 22050, 1, 25205}, 1000.0, 1046.44},
    {"h264_faststart.mp4", MediaMp4, 15, VideoExpect{0x10001, "H.264", 160, 120, 10.0, "H.264 High@L1.0"},
     AudioExpect{0x100014, "MPEG-4 AAC", 22050, 1, 25205}, 1000.0, 1046.44},
    {"mpeg4_aac.mp4", MediaMp4, 15, VideoExpect{0x10009, "MPEG-4", 160, 120, 10.0, "MPEG-4 Simple @ L1"},
     AudioExpect{0x100014, "MPEG-4 AAC", 22050, 1, 25205}, 1000.0, 1046.44},
    {"aac_only.m4a", MediaM4a, 19, std::nullopt, AudioExpect{0x100014, "MPEG-4 AAC", 22050, 1, 25205}, 1000.0,
     1046.44},
    {"h263_aac.3gp", MediaMp4, 16, VideoExpect{0x1000C, "H.263", 176, 144, 10.0, nullptr},
     AudioExpect{0x100014, "MPEG-4 AAC", 8000, 1, 13617}, 1000.0, 1128.0},
    {"mjpeg_twos.mov", MediaMp4, 15, VideoExpect{0x10005, "Motion JPEG", 160, 120, 10.0, nullptr},
     AudioExpect{0x100020, "16-bit Big Endian", 22050, 1, 352800}, 1000.0, 1000.0},
    {"mjpeg_sowt.mov", MediaMp4, 15, VideoExpect{0x10005, "Motion JPEG", 160, 120, 10.0, nullptr},
     AudioExpect{0x100021, "16-bit Little Endian", 22050, 1, 352800}, 1000.0, 1000.0},
    {"h264_aac.mov", MediaMp4, 15, VideoExpect{0x10001, "H.264", 160, 120, 10.0, "H.264 High@L1.0"},
     AudioExpect{0x100014, "MPEG-4 AAC", 22050, 1, 25205}, 1000.0, 1046.44},
    {"h264_aac_cmov.mov", MediaQuickTime, 15, VideoExpect{0x10001, "H.264", 160, 120, 10.0, "H.264 High@L1.0"},
     AudioExpect{0x100014, "MPEG-4 AAC", 22050, 1, 25205}, 1000.0, 1046.44},
    {"h264_aac.f4v", MediaMp4, 15, VideoExpect{0x10001, "H.264", 160, 120, 10.0, "H.264 High@L1.0"},
     AudioExpect{0x100014, "MPEG-4 AAC", 22050, 1, 25205}, 1200.0, 1046.44},
};

class Mp4RealFile : public ::testing::TestWithParam<RealFile> {};

TEST_P(Mp4RealFile, MatchesFfprobe) {
    const RealFile& f = GetParam();
    ASSERT_LT(std::filesystem::file_size(kMedia / f.file), 150u * 1024);
    auto p = LoadMp4File(kMedia / f.file);
    ASSERT_TRUE(p.ok());
    EXPECT_EQ(U32(*p, KeyMediaType), f.code);
    EXPECT_EQ(U32(*p, KeyVideoClass), f.brandClass);
    EXPECT_EQ(U32(*p, KeyHasVideo), f.video ? 1u : 0u);
    EXPECT_EQ(U32(*p, KeyHasAudio), 1u);

    const double expectedMs = std::max(f.formatMs, f.mediaMs);
    EXPECT_NEAR(p->GetDurationMs(), expectedMs, expectedMs * 0.01);
    EXPECT_EQ(U32(*p, KeyDuration), p->GetDurationMs());
    const uint32_t zoneShift = static_cast<uint32_t>(60 * platform::MinutesWestOfUtc());
    EXPECT_EQ(U32(*p, KeyCreationTime), kCreationUnix + zoneShift);
    EXPECT_EQ(U32(*p, KeyModificationTime), kCreationUnix + zoneShift);

    ASSERT_EQ(p->GetFormatCount(), f.video ? 2u : 1u);
    uint32_t index = 0;
    if (f.video) {
        const VideoExpect& v = *f.video;
        const ZanStreamFormat fmt = Format(*p, index);
        const ZanStreamInfo info = Info(*p, index);
        ++index;
        EXPECT_EQ(fmt.kind, ZAN_STREAM_VIDEO);
        EXPECT_EQ(fmt.codecId, v.codecId);
        EXPECT_EQ(CodecName(info), v.name);
        EXPECT_EQ(fmt.format.video.width, v.width);
        EXPECT_EQ(fmt.format.video.height, v.height);
        EXPECT_EQ(fmt.format.video.frameRate, v.fps);
        EXPECT_EQ(info.format.video.frameRate, v.fps);
        EXPECT_GT(fmt.format.video.bitRate, 0u);
        EXPECT_EQ(U16(*p, KeyWidth), v.width);
        EXPECT_EQ(U16(*p, KeyHeight), v.height);
        EXPECT_EQ(Double(*p, KeyFrameRate), v.fps);
        EXPECT_EQ(String(*p, KeyProfileName), v.profile ? std::optional<std::string>(v.profile) : std::nullopt);
        EXPECT_EQ(String(*p, KeyVideoHandlerName), "VideoHandler");
    }
    const AudioExpect& a = f.audio;
    const ZanStreamFormat fmt = Format(*p, index);
    const ZanStreamInfo info = Info(*p, index);
    EXPECT_EQ(fmt.kind, ZAN_STREAM_AUDIO);
    EXPECT_EQ(fmt.codecId, a.codecId);
    EXPECT_EQ(CodecName(info), a.name);
    EXPECT_EQ(fmt.format.audio.samplesPerSec, a.rate);
    EXPECT_EQ(fmt.format.audio.channels, a.channels);
    EXPECT_EQ(fmt.format.audio.bitsPerSample, 16);
    EXPECT_EQ(fmt.format.audio.bitRate, a.bitRate);
    EXPECT_EQ(U32(*p, KeyAudioBitRate), a.bitRate);
    EXPECT_EQ(String(*p, KeySoundHandlerName), "SoundHandler");
}

INSTANTIATE_TEST_SUITE_P(Ffmpeg, Mp4RealFile, ::testing::ValuesIn(kFiles), [](const auto& info) {
    std::string name = info.param.file;
    for (char& c : name) {
        if (c == '.') c = '_';
    }
    return name;
});

TEST(Mp4RealFiles, H264ParameterSetsAreKept) {
    auto p = LoadMp4File(kMedia / "h264_high_aac.mp4");
    EXPECT_EQ(U32(*p, KeyH264Profile), 100u);
    EXPECT_EQ(U32(*p, KeyH264Level), 10u);
    const auto sps = Blob(*p, KeySps);
    const auto pps = Blob(*p, KeyPps);
    ASSERT_TRUE(sps && pps);
    EXPECT_EQ((*sps)[0] & 31, 7);
    EXPECT_EQ((*pps)[0] & 31, 8);
    EXPECT_EQ(U32(*LoadMp4File(kMedia / "mpeg4_aac.mp4"), KeyMpeg4ProfileLevel), 1u);
}

TEST(Mp4RealFiles, HeaderParseReadsLittle) {
    // The movie box comes after 69 KB of media data, which is stepped over.
    const std::u16string path = Utf8ToUtf16((kMedia / "mjpeg_twos.mov").string());
    FileSource file;
    ASSERT_NE(file.Open(path), 0u);
    SourceHandle handle(&file);
    Mp4Parser parser(&handle, path.c_str());
    ASSERT_EQ(parser.Load(), ZAN_OK);
    parser.DetachSource();
    EXPECT_LE(file.SystemReads(), 3u);
}

TEST(Mp4RealFiles, EveryTruncationEndsCleanly) {
    const Bytes whole = ReadFile(kMedia / "h264_faststart.mp4");
    for (size_t n = 0; n < whole.size(); n += 7) {
        auto p = LoadMp4(Bytes(whole.begin(), whole.begin() + static_cast<long>(n)));
        if (p.ok()) {
            EXPECT_NE(U32(*p, KeyMediaType).value_or(0), 0u);
        }
    }
}

}  // namespace
}  // namespace zan
