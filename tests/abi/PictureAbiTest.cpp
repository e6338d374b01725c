// Pictures through the exports: the library finds its import plug-ins in
// AddOn_Ingest beside itself. Size, stream and duration of each real
// picture are checked by the oracle (tests/media/expected.json).
#include <gtest/gtest.h>

#include "abi/AbiSupport.h"

namespace zantest {
namespace {

const fs::path kPictures = MediaDir() / "picture";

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
    // The type check goes by the name for pictures, so text called .jpg still gives 256.
    EXPECT_EQ(zan_CheckMediaType(path.z()), 256);
    IMediaInfo* media = nullptr;
    // Only the pointer is judged here: it starts null and must still be null after the call.
    zan_GetMediaInfo(path.z(), &media);
    EXPECT_EQ(media, nullptr);
}

}  // namespace
}  // namespace zantest
