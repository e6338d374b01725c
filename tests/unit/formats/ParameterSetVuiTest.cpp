// The bit depths, colour descriptions and clocks of the H.264 and HEVC
// sequence parameter set readers, and the walk of the HEVC set from its
// conformance window to its VUI.
#include <gtest/gtest.h>

#include <span>
#include <vector>

#include "formats/H264Sps.h"
#include "formats/HevcSps.h"
#include "unit/elementary/ElementaryTestSupport.h"

namespace zan {
namespace {

using namespace elementarytest;

// The NAL unit of a built set, without its start code.
std::vector<uint8_t> Unit(const Bytes& withStartCode) { return {withStartCode.vec().begin() + 4, withStartCode.vec().end()}; }

TEST(H264SpsVui, BitDepthColourAndClock) {
    H264Sps sps;
    ASSERT_TRUE(ReadH264Sps(Unit(H264SpsNal({})), &sps));
    EXPECT_EQ(sps.bitDepthLuma, 10u);
    EXPECT_EQ(sps.bitDepthChroma, 10u);
    EXPECT_TRUE(sps.signalTypePresent);
    EXPECT_FALSE(sps.fullRange);
    EXPECT_TRUE(sps.colourPresent);
    EXPECT_EQ(sps.colourPrimaries, 9u);
    EXPECT_EQ(sps.transfer, 16u);
    EXPECT_EQ(sps.matrix, 9u);
    EXPECT_EQ(sps.unitsInTick, 1001u);
    EXPECT_EQ(sps.timeScale, 60000u);

    H264Options baseline;
    baseline.profile = 66;
    baseline.vui = false;
    H264Sps plain;
    ASSERT_TRUE(ReadH264Sps(Unit(H264SpsNal(baseline)), &plain));
    EXPECT_EQ(plain.bitDepthLuma, 8u) << "profiles without the chroma fields are 8-bit";
    EXPECT_FALSE(plain.signalTypePresent);
    EXPECT_EQ(plain.colourPrimaries, 2u);
}

TEST(H264SpsVui, BitDepthBeyondFourteenIsRefused) {
    H264Options deep;
    deep.bitDepthLuma = 15;
    H264Sps sps;
    EXPECT_FALSE(ReadH264Sps(Unit(H264SpsNal(deep)), &sps));
}

TEST(HevcSpsVui, WalksToTheVuiOverPredictedReferenceSets) {
    for (const bool predicted : {false, true}) {
        HevcOptions o;
        o.predictedRps = predicted;
        HevcSps sps;
        ASSERT_TRUE(ReadHevcSps(Unit(HevcSpsNal(o)), &sps));
        EXPECT_EQ(sps.width, 1920u);
        EXPECT_EQ(sps.bitDepthLuma, 10u);
        EXPECT_TRUE(sps.vuiRead) << predicted;
        EXPECT_TRUE(sps.fullRange);
        EXPECT_EQ(sps.transfer, 18u);
        EXPECT_EQ(sps.unitsInTick, 1u);
        EXPECT_EQ(sps.timeScale, 50u);
    }
}

TEST(HevcSpsVui, SetCutBeforeTheVuiKeepsItsPicture) {
    std::vector<uint8_t> unit = Unit(HevcSpsNal({}));
    unit.resize(unit.size() - 12);
    HevcSps sps;
    ASSERT_TRUE(ReadHevcSps(unit, &sps));
    EXPECT_EQ(sps.height, 1080u);
    EXPECT_FALSE(sps.vuiRead);
    EXPECT_EQ(sps.timeScale, 0u);
}

TEST(HevcSpsVui, ScalingListsAndLongTermPicturesAreSteppedOver) {
    // The fields up to the coding tools of the default fixture, then
    // scaling lists of every size given as deltas, one long-term picture.
    Bits b;
    b.Put(4, 0).Put(3, 0).Flag(true).Put(2, 0).Flag(false).Put(5, 1).Put(32, 0).Put(32, 0).Put(16, 0).Put(8, 90);
    b.Ue(0).Ue(1).Ue(640).Ue(480).Flag(false).Ue(0).Ue(0).Ue(4).Flag(true).Ue(1).Ue(0).Ue(0);
    b.Ue(0).Ue(3).Ue(0).Ue(3).Ue(1).Ue(1);
    b.Flag(true).Flag(true);  // scaling lists enabled and present
    for (int size = 0; size < 4; ++size) {
        for (int matrix = 0; matrix < 6; matrix += size == 3 ? 3 : 1) {
            b.Flag(true);                 // explicit coefficients
            if (size > 1) b.Se(3);
            const int n = size == 0 ? 16 : 64;
            for (int i = 0; i < n; ++i) b.Se(i % 2 == 0 ? 1 : -1);
        }
    }
    b.Flag(false).Flag(false).Flag(false);  // AMP, SAO, PCM
    b.Ue(0);                                // no short-term sets
    b.Flag(true).Ue(1).Put(8, 17).Flag(true);  // one long-term picture, 8 POC bits
    b.Flag(false).Flag(false).Flag(true);     // TMVP, strong intra, VUI
    b.Flag(false).Flag(false).Flag(false).Flag(false).Put(3, 0).Flag(false).Flag(true).Put(32, 1001).Put(32, 24000);
    b.Flag(false).Flag(false).Flag(false).Flag(false).Flag(false);
    HevcSps sps;
    ASSERT_TRUE(ReadHevcSps(Unit(Nal({0x42, 0x01}, b.Done())), &sps));
    EXPECT_EQ(sps.width, 640u);
    EXPECT_EQ(sps.bitDepthLuma, 8u);
    EXPECT_TRUE(sps.vuiRead);
    EXPECT_EQ(sps.timeScale, 24000u);
    EXPECT_FALSE(sps.colourPresent);
}

TEST(HevcSpsVui, ReferenceSetCountsBeyondTheirRangeStopTheWalk) {
    Bits b;
    b.Put(4, 0).Put(3, 0).Flag(true).Put(2, 0).Flag(false).Put(5, 1).Put(32, 0).Put(32, 0).Put(16, 0).Put(8, 90);
    b.Ue(0).Ue(1).Ue(640).Ue(480).Flag(false).Ue(0).Ue(0).Ue(4).Flag(true).Ue(1).Ue(0).Ue(0);
    b.Ue(0).Ue(3).Ue(0).Ue(3).Ue(1).Ue(1).Flag(false).Flag(false).Flag(false).Flag(false);
    b.Ue(65);  // more short-term sets than a stream may have
    b.Flag(true).Put(32, 0xFFFFFFFF);
    HevcSps sps;
    ASSERT_TRUE(ReadHevcSps(Unit(Nal({0x42, 0x01}, b.Done())), &sps));
    EXPECT_EQ(sps.width, 640u);
    EXPECT_FALSE(sps.vuiRead);
}

}  // namespace
}  // namespace zan
