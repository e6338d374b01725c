// FLV and SWF files through the exports: the fallback and probe for a file
// named as something else, and files of neither under their extensions.
// What each real file holds is checked by the oracle (tests/media/expected.json).
#include <gtest/gtest.h>

#include <string>

#include "abi/AbiSupport.h"

namespace zantest {
namespace {

TEST(FlashFiles, FlvNamedAsAnotherKindIsFoundByContent) {
    TempDir dir;
    const fs::path copy = dir / "clip.avi";
    fs::copy_file(MediaFile("flash/h264_aac_640x360_48k.flv"), copy);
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
