// FLV and SWF files through the exports: the extension's parser, the type
// check, and the fallback and probe for a file named as something else.
// Durations are the metadata's seconds (ffprobe's format duration)
// truncated to milliseconds.
#include <gtest/gtest.h>

#include <string>

#include "abi/AbiSupport.h"

namespace zantest {
namespace {

fs::path Flash(const char* name) { return fs::path(ZAN_TEST_MEDIA_DIR) / "flash" / name; }

struct FlashCase {
    const char* file;
    int code;
    uint32_t streams;
    uint32_t durationMs;
    uint32_t width, height;  // of the video stream, when there is one
};

class FlashFiles : public ::testing::TestWithParam<FlashCase> {};

TEST_P(FlashFiles, AreDescribedThroughTheExports) {
    const FlashCase& c = GetParam();
    const Utf16Path path(Flash(c.file));
    EXPECT_EQ(zan_CheckMediaType(path.z()), c.code);
    IMediaInfo* media = nullptr;
    ASSERT_EQ(zan_GetMediaInfo(path.z(), &media), c.code);
    LastRef<IMediaInfo> ref(media);
    uint32_t ms = 0, count = 0;
    ASSERT_EQ(media->GetDuration(&ms), ZAN_OK);
    EXPECT_EQ(ms, c.durationMs);
    ASSERT_EQ(media->GetStreamCount(&count), ZAN_OK);
    ASSERT_EQ(count, c.streams);
    for (uint32_t i = 0; i < count; ++i) {
        ZanStreamInfo info{};
        ASSERT_EQ(media->GetStreamInfo(i, &info), ZAN_OK);
        if (info.kind != ZAN_STREAM_VIDEO) continue;
        EXPECT_EQ(info.format.video.width, c.width);
        EXPECT_EQ(info.format.video.height, c.height);
    }
    ZanStreamInfo none{};
    EXPECT_EQ(media->GetStreamInfo(count, &none), ZAN_E_INVALIDARG);
    EXPECT_EQ(AttrU32(*media, ZAN_KeyMediaType), static_cast<uint32_t>(c.code));
}

INSTANTIATE_TEST_SUITE_P(Files, FlashFiles,
                         ::testing::Values(FlashCase{"h264_aac_640x360_48k.flv", 519, 2, 1020, 640, 360},
                                           FlashCase{"mp3_44k_stereo.flv", 519, 1, 2025, 0, 0},
                                           FlashCase{"flv1_mp3_320x240.swf", 522, 2, 1000, 320, 240},
                                           FlashCase{"flv1_mp3_320x240_cws.swf", 522, 2, 1000, 320, 240},
                                           FlashCase{"flv1_mp3_320x240_zws.swf", 522, 2, 1000, 320, 240}),
                         [](const auto& info) {
                             std::string name = info.param.file;
                             for (char& ch : name) if (ch == '.') ch = '_';
                             return name;
                         });

TEST(FlashFiles, FlvNamedAsAnotherKindIsFoundByContent) {
    TempDir dir;
    const fs::path copy = dir / "clip.avi";
    fs::copy_file(Flash("h264_aac_640x360_48k.flv"), copy);
    const Utf16Path path(copy);
    // The AVI detector says no; the probe finds the FLV signature.
    EXPECT_EQ(zan_CheckMediaType(path.z()), 519);
    // The AVI parser fails; the fallback tries the FLV parser.
    IMediaInfo* media = nullptr;
    EXPECT_EQ(zan_GetMediaInfo(path.z(), &media), 519);
    ASSERT_NE(media, nullptr);
    LastRef<IMediaInfo> ref(media);
    uint32_t count = 0;
    media->GetStreamCount(&count);
    EXPECT_EQ(count, 2u);
}

TEST(FlashFiles, RandomBytesNamedFlvOrSwfGiveNoObject) {
    TempDir dir;
    Bytes noise;
    for (int i = 0; i < 4096; ++i) noise.U8(static_cast<uint8_t>((i * 2654435761u) >> 13));
    for (const char* name : {"noise.flv", "noise.swf"}) {
        const Utf16Path path(dir.Write(name, noise));
        IMediaInfo* media = nullptr;
        const int code = zan_GetMediaInfo(path.z(), &media);
        EXPECT_EQ(media, nullptr) << name;
        EXPECT_EQ(code, std::string(name) == "noise.flv" ? 519 : 522) << name;
    }
}

}  // namespace
}  // namespace zantest
