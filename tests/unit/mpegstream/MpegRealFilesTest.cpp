// Program and transport streams made with ffmpeg (commands in
// tests/media/README.md), read through the real engine component loaded
// from the output folder. Expected values are ffprobe's when the files
// were made; durations within 1 %.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <vector>

#include "api/FamilyTable.h"
#include "common/Readers.h"
#include "common/TestSupport.h"
#include "io/FileSource.h"
#include "parsers/mpegstream/MpegStreamParser.h"
#include "platform/Platform.h"
#include "platform/Text.h"

namespace zan {
namespace {

const std::filesystem::path kMedia = std::filesystem::path(ZAN_TEST_MEDIA_DIR) / "mpegstream";

struct Expect {
    uint32_t kind;
    uint32_t codecId;
    uint32_t a, b;  // video: width, height; audio: sample rate, channels
    double fps;     // video only
};

struct RealStream {
    const char* file;
    MediaTypeCode code;
    double seconds;  // ffprobe's format duration
    std::vector<Expect> streams;
};

constexpr uint32_t V = ZAN_STREAM_VIDEO;
constexpr uint32_t A = ZAN_STREAM_AUDIO;

const RealStream kFiles[] = {
    {"mpeg1_mp2.mpg", 513, 2.010022, {{V, 0x10024, 160, 120, 25}, {A, 0x100009, 48000, 1, 0}}},
    {"mpeg2_mp2.vob", 513, 2.010022, {{V, 0x1000A, 160, 120, 25}, {A, 0x100009, 48000, 1, 0}}},
    {"mpeg2_ac3_dvd.vob", 513, 2.005333, {{V, 0x1000A, 160, 120, 25}, {A, 0x100015, 48000, 1, 0}}},
    {"mpeg2_lpcm.vob", 513, 1.004044, {{V, 0x1000A, 160, 120, 25}, {A, 0x100004, 48000, 1, 0}}},
    {"mpeg2_mp2.ts", 513, 2.010022, {{V, 0x1000A, 160, 120, 25}, {A, 0x100009, 48000, 1, 0}}},
    {"h264_aac.ts", 513, 2.021333, {{V, 0x10001, 160, 120, 25}, {A, 0x100012, 48000, 1, 0}}},
    {"two_programs.ts", 513, 2.010911,
     {{V, 0x1000A, 160, 120, 25}, {A, 0x100009, 48000, 1, 0}, {V, 0x1000A, 176, 144, 30}, {A, 0x100009, 44100, 1, 0}}},
    {"h264_ac3.m2ts", 513, 2.005333, {{V, 0x10001, 160, 120, 25}, {A, 0x100015, 48000, 1, 0}}},
    {"h264_lpcm.mts", 513, 0.520000, {{V, 0x10001, 160, 120, 25}, {A, 0x100005, 48000, 1, 0}}},
    {"hevc_aac.ts", 513, 2.021333, {{V, 0, 160, 120, 25}, {A, 0x100012, 48000, 1, 0}}},
    // ffprobe gives no usable duration for bare video: 50 pictures at 25/s.
    {"video.m1v", 513, 2.0, {{V, 0x10024, 160, 120, 25}}},
    {"video.m2v", 513, 2.0, {{V, 0x1000A, 160, 120, 25}}},
    {"video_800k.m2v", 513, 0.2, {{V, 0x1000A, 160, 120, 25}}},
    {"mp2_only.ts", 2, 1.824000, {{A, 0x100009, 48000, 1, 0}}},
    // A sequence parameter set whose cropping leaves no picture is not a
    // valid set: no picture size, as ffprobe gives none.
    {"h264_crop_past_picture.ts", 513, 1.000000, {{V, 0x10001, 0, 0, 25}}},
};

class MpegRealFiles : public ::testing::TestWithParam<RealStream> {
protected:
    void SetUp() override { platform::OverrideModuleFolder(Utf8ToUtf16(ZAN_OUTPUT_DIR)); }
    void TearDown() override { platform::OverrideModuleFolder(u""); }
};

TEST_P(MpegRealFiles, MatchesFfprobe) {
    const RealStream& f = GetParam();
    const std::u16string path = Utf8ToUtf16((kMedia / f.file).string());
    MpegStreamParser parser(path.c_str());
    ASSERT_EQ(parser.Load(), ZAN_OK);
    EXPECT_EQ(parser.ReportedType(), f.code);
    uint32_t ms = 0;
    parser.GetDuration(&ms);
    EXPECT_NEAR(ms, f.seconds * 1000, f.seconds * 10);
    uint32_t count = 0;
    parser.GetStreamCount(&count);
    ASSERT_EQ(count, f.streams.size());
    for (uint32_t i = 0; i < count; ++i) {
        const Expect& e = f.streams[i];
        ZanStreamInfo info{};
        ZanStreamFormat format{};
        parser.GetStreamInfo(i, &info);
        parser.GetStreamFormat(i, &format);
        ASSERT_EQ(info.kind, e.kind) << i;
        EXPECT_EQ(format.codecId, e.codecId) << i;
        if (e.kind == V) {
            EXPECT_EQ(format.format.video.width, e.a) << i;
            EXPECT_EQ(format.format.video.height, e.b) << i;
            EXPECT_NEAR(format.format.video.frameRate, e.fps, 1e-6) << i;
        } else {
            EXPECT_EQ(format.format.audio.samplesPerSec, e.a) << i;
            EXPECT_EQ(format.format.audio.channels, e.b) << i;
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Files, MpegRealFiles, ::testing::ValuesIn(kFiles), [](const auto& info) {
    std::string name = info.param.file;
    for (char& c : name) {
        if (c == '.') c = '_';
    }
    return name;
});

// The sequence header's bit rate: ffmpeg marks variable rates with the
// 18-bit field all ones (no bit rate, as ffprobe), and writes a constant
// rate as it is.
TEST_F(MpegRealFiles, VideoBitRateOfTheSequenceHeader) {
    for (const auto& [file, bitRate] : {std::pair{"video.m2v", 0u}, std::pair{"mpeg2_mp2.vob", 0u},
                                        std::pair{"video.m1v", 0u}, std::pair{"video_800k.m2v", 800000u}}) {
        const std::u16string path = Utf8ToUtf16((kMedia / file).string());
        MpegStreamParser parser(path.c_str());
        ASSERT_EQ(parser.Load(), ZAN_OK) << file;
        ZanStreamFormat format{};
        ASSERT_EQ(parser.GetStreamFormat(0, &format), ZAN_OK) << file;
        EXPECT_EQ(format.format.video.bitRate, bitRate) << file;
        EXPECT_EQ(zantest::AttrU32(parser, KeyVideoBitRate), bitRate) << file;
    }
}

TEST_F(MpegRealFiles, DetectorConfirmsEachFile) {
    for (const RealStream& f : kFiles) {
        FileSource file;
        ASSERT_NE(file.Open(Utf8ToUtf16((kMedia / f.file).string())), 0u) << f.file;
        SourceHandle handle(&file);
        EXPECT_EQ(DetectMpegStream(handle, nullptr), MediaMpegStream) << f.file;
    }
}

TEST_F(MpegRealFiles, RandomFileNamedTsGivesNoStreams) {
    std::vector<uint8_t> noise(40000);
    uint32_t x = 7;
    for (auto& b : noise) b = static_cast<uint8_t>((x = x * 1103515245 + 12345) >> 24);
    const auto path = std::filesystem::temp_directory_path() / "zan-mpeg-random.ts";
    zantest::WriteFile(path, noise);
    const std::u16string u16 = Utf8ToUtf16(path.string());
    MpegStreamParser parser(u16.c_str());
    EXPECT_EQ(parser.Load(), ZAN_E_FAIL);
    std::filesystem::remove(path);
}

}  // namespace
}  // namespace zan
