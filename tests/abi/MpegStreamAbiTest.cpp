// MPEG program and transport streams through the exports: the library
// loads the engine component from its own folder.
#include <gtest/gtest.h>

#include <string>

#include "common/Paths.h"
#include "zanMediaInfo.h"

namespace {

std::basic_string<zan_char> MediaPath(const char* name) {
    const std::u16string path = zantest::MediaFile("mpegstream/" + std::string(name)).u16string();
    return std::basic_string<zan_char>(path.begin(), path.end());
}

TEST(MpegStreamAbi, TransportStreamThroughTheExports) {
    IMediaInfo* info = nullptr;
    ASSERT_EQ(zan_GetMediaInfo(MediaPath("h264_aac.ts").c_str(), &info), 513);
    ASSERT_NE(info, nullptr);
    uint32_t count = 0, ms = 0;
    info->GetStreamCount(&count);
    info->GetDuration(&ms);
    EXPECT_EQ(count, 2u);
    EXPECT_NEAR(ms, 2021, 20);
    ZanStreamInfo stream{};
    ASSERT_EQ(info->GetStreamInfo(0, &stream), ZAN_OK);
    EXPECT_EQ(stream.kind, ZAN_STREAM_VIDEO);
    EXPECT_EQ(std::u16string(reinterpret_cast<const char16_t*>(stream.codecName)), u"H.264");
    EXPECT_EQ(stream.format.video.width, 160u);
    info->Release();
}

TEST(MpegStreamAbi, TypeCheckAndMpegAudioOnly) {
    EXPECT_EQ(zan_CheckMediaType(MediaPath("mpeg2_ac3_dvd.vob").c_str()), 513);
    EXPECT_EQ(zan_CheckMediaType(MediaPath("h264_ac3.m2ts").c_str()), 513);
    IMediaInfo* info = nullptr;
    // A .ts file with only audio reports 2, the code of its content, and not 513.
    EXPECT_EQ(zan_GetMediaInfo(MediaPath("mp2_only.ts").c_str(), &info), 2);
    ASSERT_NE(info, nullptr);
    info->Release();
}

}  // namespace
