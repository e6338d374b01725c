// Pictures through the exports: the library finds its import plug-ins in
// AddOn_Ingest beside itself.
#include <gtest/gtest.h>

#include "abi/AbiSupport.h"

namespace zantest {
namespace {

const fs::path kPictures = fs::path(ZAN_TEST_MEDIA_DIR) / "picture";

struct PictureCase {
    const char* file;
    uint32_t width, height;
};
void PrintTo(const PictureCase& c, std::ostream* os) { *os << c.file; }

class PictureFiles : public ::testing::TestWithParam<PictureCase> {};

TEST_P(PictureFiles, OnePictureStream) {
    const PictureCase& c = GetParam();
    const Utf16Path path(kPictures / c.file);
    EXPECT_EQ(zan_CheckMediaType(path.z()), 256);
    IMediaInfo* media = nullptr;
    ASSERT_EQ(zan_GetMediaInfo(path.z(), &media), 256);
    LastRef<IMediaInfo> ref(media);
    uint32_t count = 0, ms = 7;
    ASSERT_EQ(media->GetStreamCount(&count), ZAN_OK);
    EXPECT_EQ(count, 1u);
    ASSERT_EQ(media->GetDuration(&ms), ZAN_OK);
    EXPECT_EQ(ms, 0u);
    ZanStreamInfo info{};
    ASSERT_EQ(media->GetStreamInfo(0, &info), ZAN_OK);
    EXPECT_EQ(info.kind, ZAN_STREAM_VIDEO);
    EXPECT_EQ(info.format.video.width, c.width);
    EXPECT_EQ(info.format.video.height, c.height);
    EXPECT_EQ(AttrU16(*media, ZAN_KeyWidth), c.width);
    EXPECT_EQ(AttrU16(*media, ZAN_KeyHeight), c.height);
}

INSTANTIATE_TEST_SUITE_P(Real, PictureFiles,
                         ::testing::Values(PictureCase{"picture_64x48.png", 64, 48},
                                           PictureCase{"picture_64x48_progressive.jpg", 64, 48},
                                           PictureCase{"picture_64x48_mm.tif", 64, 48},
                                           PictureCase{"photocd_portrait_header.pcd", 512, 768}));

// Without INI files stereo detection is off: a JPS is a picture (256).
TEST(PictureFiles, JpsWithoutIniIsAPicture) {
    const Utf16Path path(kPictures / "stereo_64x48_sbs.jps");
    IMediaInfo* media = nullptr;
    ASSERT_EQ(zan_GetMediaInfo(path.z(), &media), 256);
    LastRef<IMediaInfo> ref(media);
    EXPECT_EQ(AttrU16(*media, ZAN_KeyWidth), 64);
}

// A file no plug-in reads keeps its extension's code and gives no object.
TEST(PictureFiles, UnreadablePictureKeepsTheExtensionCode) {
    TempDir dir;
    const Utf16Path path(dir.Write("noise.jpg", Bytes().Text("this is text, not a picture").Zeros(40)));
    EXPECT_EQ(zan_CheckMediaType(path.z()), 256);
    IMediaInfo* media = nullptr;
    zan_GetMediaInfo(path.z(), &media);
    EXPECT_EQ(media, nullptr);
}

}  // namespace
}  // namespace zantest
