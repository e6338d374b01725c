// Files made with ffmpeg (commands in tests/media/README.md). What each file
// holds is checked against ffprobe by the oracle (tests/media/expected.json);
// these are the parser's own promises on them.
#include <gtest/gtest.h>

#include <cmath>

#include "unit/mp4/Mp4TestSupport.h"
#include "core/AttributeKeys.h"

namespace zan {
namespace {

using namespace zan::test;

const std::filesystem::path kMedia = zantest::MediaDir() / "mp4";

TEST(Mp4RealFiles, H264ParameterSetsAreKept) {
    auto p = LoadMp4File(kMedia / "h264_high_aac.mp4");
    EXPECT_EQ(p.U32(KeyH264Profile), 100u);
    EXPECT_EQ(p.U32(KeyH264Level), 10u);
    const auto sps = p.Blob(KeySps);
    const auto pps = p.Blob(KeyPps);
    ASSERT_TRUE(sps && pps);
    EXPECT_EQ((*sps)[0] & 31, 7);
    EXPECT_EQ((*pps)[0] & 31, 8);
    EXPECT_EQ(LoadMp4File(kMedia / "mpeg4_aac.mp4").U32(KeyMpeg4ProfileLevel), 1u);
}

TEST(Mp4RealFiles, HeaderParseReadsLittle) {
    // The movie box comes after 69 KB of media data, which is stepped over.
    const auto p = LoadMp4File(kMedia / "mjpeg_twos.mov");
    ASSERT_EQ(p.result, ZAN_OK);
    EXPECT_LE(p.SystemReads(), 3u);
}

TEST(Mp4RealFiles, EveryTruncationEndsCleanly) {
    const Bytes whole = zantest::ReadFile(kMedia / "h264_faststart.mp4");
    for (size_t n = 0; n < whole.size(); n += 7) {
        auto p = LoadMp4(Bytes(whole.begin(), whole.begin() + static_cast<long>(n)));
        if (p.ok()) {
            EXPECT_NE(p.U32(KeyMediaType).value_or(0), 0u);
        }
    }
}

}  // namespace
}  // namespace zan
