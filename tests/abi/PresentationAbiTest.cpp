// Presentations through the exports: the library loads SlideIngest from
// AddOn_Ingest beside itself. Skipped where the plug-in is not built.
#include <gtest/gtest.h>

#include "abi/AbiSupport.h"

namespace zantest {
namespace {

const fs::path kSlides = zantest::MediaDir() / "slides";
#if defined(_WIN32)
constexpr const char* kSlidePlugin = "SlideIngest.dll";
#else
constexpr const char* kSlidePlugin = "SlideIngest.so";
#endif

TEST(PresentationFiles, OneStreamOfSlidePictures) {
    if (!fs::exists(fs::path(ZAN_OUTPUT_DIR) / "AddOn_Ingest" / kSlidePlugin)) {
        GTEST_SKIP() << "SlideIngest is not built";
    }
    const Utf16Path path(kSlides / "slides3_16x9.pptx");
    EXPECT_EQ(zan_CheckMediaType(path.z()), 524);
    IMediaInfo* media = nullptr;
    ASSERT_EQ(zan_GetMediaInfo(path.z(), &media), 524);
    LastRef<IMediaInfo> ref(media);
    uint32_t count = 0, ms = 0;
    ASSERT_EQ(media->GetStreamCount(&count), ZAN_OK);
    EXPECT_EQ(count, 1u);
    ASSERT_EQ(media->GetDuration(&ms), ZAN_OK);
    EXPECT_EQ(ms, 15000u);
    ZanStreamInfo info{};
    ASSERT_EQ(media->GetStreamInfo(0, &info), ZAN_OK);
    EXPECT_EQ(info.kind, ZAN_STREAM_VIDEO);
    EXPECT_EQ(info.format.video.width, 1058u);
    EXPECT_EQ(info.format.video.height, 595u);
}

// A file of another kind under a presentation name gives no object.
TEST(PresentationFiles, RenamedDocumentGivesNoObject) {
    TempDir dir;
    const Utf16Path path(dir.Write("letter.pptx", Bytes().Text("PK\x03\x04").Zeros(60)));
    IMediaInfo* media = nullptr;
    zan_GetMediaInfo(path.z(), &media);
    EXPECT_EQ(media, nullptr);
}

}  // namespace
}  // namespace zantest
