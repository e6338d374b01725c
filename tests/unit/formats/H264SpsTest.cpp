// The shared H.264 sequence parameter set reader: picture size, profile,
// level and VUI, and what it refuses.
#include <gtest/gtest.h>

#include <span>
#include <vector>

#include "common/TestSupport.h"
#include "formats/H264Sps.h"

namespace zan {
namespace {

using Bytes = std::vector<uint8_t>;

struct SpsCase {
    const char* label;
    Bytes sps;
    uint32_t width, height;
};

// Sequence parameter sets written by libx264 (ffmpeg 5.1).
class SpsPictureSize : public ::testing::TestWithParam<SpsCase> {};

TEST_P(SpsPictureSize, IsTheCroppedSize) {
    const SpsCase& c = GetParam();
    H264Sps size;
    ASSERT_TRUE(ReadH264Sps(c.sps, &size));
    EXPECT_EQ(size.width, c.width);
    EXPECT_EQ(size.height, c.height);
}

TEST_P(SpsPictureSize, CutShortIsRefusedOrStillBounded) {
    const Bytes& sps = GetParam().sps;
    for (size_t cut = 0; cut < sps.size(); ++cut) {
        H264Sps size;
        if (ReadH264Sps(std::span(sps).first(cut), &size)) {
            EXPECT_LE(size.width, 16u * 256) << cut;
            EXPECT_GT(size.width, 0u) << cut;
        }
    }
}

INSTANTIATE_TEST_SUITE_P(
    Encoders, SpsPictureSize,
    ::testing::Values(
        SpsCase{"Baseline640x360",
                {0x67, 0x42, 0xc0, 0x1e, 0xda, 0x02, 0x80, 0xbf, 0xe5, 0xc0, 0x44, 0x00, 0x00,
                 0x03, 0x00, 0x04, 0x00, 0x00, 0x03, 0x00, 0xc8, 0x3c, 0x58, 0xba, 0x80},
                640, 360},
        SpsCase{"High1920x1080",
                {0x67, 0x64, 0x00, 0x28, 0xac, 0xd9, 0x40, 0x78, 0x02, 0x27, 0xe5, 0xc0, 0x44, 0x00,
                 0x00, 0x03, 0x00, 0x04, 0x00, 0x00, 0x03, 0x00, 0xc8, 0x3c, 0x60, 0xc6, 0x58},
                1920, 1080},
        SpsCase{"High422Interlaced720x576",
                {0x67, 0x7a, 0x00, 0x1e, 0xbc, 0xd9, 0x40, 0xb4, 0x24, 0xd8, 0x08, 0x80,
                 0x00, 0x00, 0x03, 0x00, 0x80, 0x00, 0x00, 0x19, 0x0f, 0x8a, 0x14, 0xcb},
                720, 576}),
    [](const auto& info) { return std::string(info.param.label); });

// A scaling list whose first delta is the largest signed Exp-Golomb code
// (31 leading zeros), found by the FLV fuzz target: delta_scale lies in
// -128..127 in a valid set, so this one is refused (the stream engine's
// reader refused it, the containers' reader let the scale wrap modulo
// 256; ffprobe refuses such a set too).
TEST(SpsPictureSize, HugeScalingListDeltaIsRefused) {
    zantest::Bits bits;
    // id 0, chroma 4:2:0, 8-bit luma and chroma, no bypass, scaling matrix
    // and its first list present.
    bits.Put(1, 0b1).Put(3, 0b010).Put(1, 0b1).Put(1, 0b1).Put(1, 0).Put(1, 1).Put(1, 1);
    // delta_scale = 2^31 - 1: code number 2^32 - 3.
    bits.Put(31, 0).Put(1, 1).Put(31, 0x7FFFFFFE);
    bits.Put(32, 0xFFFFFFFF);
    const Bytes sps = zantest::Bytes{0x67, 100, 0x00, 0x1e}.Append(bits.Done(false)).vec();
    H264Sps size;
    EXPECT_FALSE(ReadH264Sps(sps, &size));
    EXPECT_EQ(size.width, 0u);
}

// A Baseline set of the given size in macroblocks, frame coded, without
// cropping and VUI, with the given picture order count type.
Bytes BaselineSps(uint32_t widthMbs, uint32_t heightMbs, uint32_t pocType = 0) {
    zantest::Bits b;
    b.Put(8, 0x67).Put(8, 66).Put(8, 0xC0).Put(8, 30).Ue(0);  // header, profile, flags, level, id
    b.Ue(0).Ue(pocType);                                     // log2_max_frame_num_minus4, poc type
    if (pocType == 0) b.Ue(0);                               // log2_max_pic_order_cnt_lsb_minus4
    b.Ue(1).Flag(false).Ue(widthMbs - 1).Ue(heightMbs - 1);  // refs, gaps, size
    b.Flag(true).Flag(true).Flag(false).Flag(false);         // frame only, direct 8x8, no cropping, no VUI
    return b.Done().vec();
}

// Types 0 to 2 exist; the stream engine's reader read any other as type 2,
// the containers' reader refused it, as ffprobe does.
TEST(SpsPictureSize, PictureOrderTypeBeyondTwoIsRefused) {
    H264Sps sps;
    ASSERT_TRUE(ReadH264Sps(BaselineSps(4, 3, 2), &sps));
    EXPECT_EQ(sps.width, 64u);
    EXPECT_EQ(sps.height, 48u);
    EXPECT_FALSE(ReadH264Sps(BaselineSps(4, 3, 3), &sps));
}

// No level allows a side of more than Sqrt(8 * 139264) = 1055 macroblocks
// (16880 samples). The stream engine's reader stopped at 1024, which
// refused valid level 6 pictures; the containers' reader had no bound.
TEST(SpsPictureSize, SideBeyondTheLargestLevelIsRefused) {
    H264Sps sps;
    ASSERT_TRUE(ReadH264Sps(BaselineSps(1055, 1), &sps));
    EXPECT_EQ(sps.width, 16880u);
    ASSERT_TRUE(ReadH264Sps(BaselineSps(1, 1055), &sps));
    EXPECT_EQ(sps.height, 16880u);
    EXPECT_FALSE(ReadH264Sps(BaselineSps(1056, 1), &sps));
    EXPECT_FALSE(ReadH264Sps(BaselineSps(1, 1056), &sps));
}

// Profile, constraints and level come from the three bytes after the
// header, as far as the unit holds them; the rest may be missing.
TEST(SpsProfileLevel, AsFarAsTheUnitHoldsThem) {
    H264Sps sps;
    EXPECT_FALSE(ReadH264Sps(Bytes{0x67, 0x4D, 0x40, 0x1F}, &sps));
    EXPECT_EQ(sps.headerBytes, 3u);
    EXPECT_EQ(sps.profile, 77u);
    EXPECT_EQ(sps.constraints, 0x40u);
    EXPECT_EQ(sps.level, 31u);
    H264Sps cut;
    EXPECT_FALSE(ReadH264Sps(Bytes{0x67, 0x64}, &cut));
    EXPECT_EQ(cut.headerBytes, 1u);
    EXPECT_EQ(cut.profile, 100u);
    H264Sps none;
    EXPECT_FALSE(ReadH264Sps(Bytes{0x67}, &none));
    EXPECT_EQ(none.headerBytes, 0u);
}

TEST(SpsPictureSize, CroppingPastThePictureIsRefused) {
    // Baseline, one macroblock (16 x 16), cropping 3 or 9 chroma units (6
    // or 18 pixels) off the left. Bits after profile, flags and level:
    // ue 0 (id), ue 0 (frame num), ue 0 (poc type), ue 0 (poc lsb), ue 1
    // (refs), gaps 0, ue 0, ue 0 (size), frame mbs only 1, direct 1,
    // cropping 1, ue left, ue 0, ue 0, ue 0, stop bit.
    const Bytes fits = {0x67, 0x42, 0x00, 0x1e, 0xF4, 0xF9, 0x3C};
    const Bytes past = {0x67, 0x42, 0x00, 0x1e, 0xF4, 0xF8, 0xAF};
    H264Sps size;
    ASSERT_TRUE(ReadH264Sps(fits, &size));
    EXPECT_EQ(size.width, 10u);
    EXPECT_EQ(size.height, 16u);
    EXPECT_FALSE(ReadH264Sps(past, &size));
}

}  // namespace
}  // namespace zan
