// The VP9 key frame header and the AV1 sequence header, as far as their
// colour configuration: bit depth, chroma sampling, colour and range.
#include <gtest/gtest.h>

#include <vector>

#include "common/TestSupport.h"
#include "formats/Av1SequenceHeader.h"
#include "formats/Vp9FrameHeader.h"

namespace zan {
namespace {

using zantest::Bits;
using zantest::Bytes;

struct Vp9Case {
    const char* name;
    uint32_t profile;
    bool twelveBit;
    uint32_t colorSpace;
    bool fullRange;
    uint32_t ssX, ssY;
    uint32_t bitDepth;
};

Bytes Vp9Key(const Vp9Case& c) {
    Bits b;
    b.Put(2, 2).Put(1, c.profile & 1).Put(1, c.profile >> 1);
    if (c.profile == 3) b.Put(1, 0);
    b.Flag(false).Flag(false).Flag(true).Flag(false).Put(24, 0x498342);
    if (c.profile >= 2) b.Flag(c.twelveBit);
    b.Put(3, c.colorSpace);
    if (c.colorSpace != 7) {
        b.Flag(c.fullRange);
        if (c.profile == 1 || c.profile == 3) b.Put(1, c.ssX).Put(1, c.ssY).Put(1, 0);
    } else if (c.profile == 1 || c.profile == 3) {
        b.Put(1, 0);
    }
    return b.Put(16, 63).Put(16, 47).Done(false).Zeros(8);
}

class Vp9Keys : public ::testing::TestWithParam<Vp9Case> {};

TEST_P(Vp9Keys, ColourConfiguration) {
    const Vp9Case& c = GetParam();
    const auto key = ReadVp9KeyFrame(Vp9Key(c).vec());
    ASSERT_TRUE(key.has_value()) << c.name;
    EXPECT_EQ(key->profile, c.profile);
    EXPECT_EQ(key->bitDepth, c.bitDepth);
    EXPECT_EQ(key->subsamplingX, c.ssX);
    EXPECT_EQ(key->subsamplingY, c.ssY);
    EXPECT_EQ(key->fullRange, c.fullRange || c.colorSpace == 7);
    EXPECT_EQ(key->width, 64u);
    EXPECT_EQ(key->height, 48u);
}

INSTANTIATE_TEST_SUITE_P(Profiles, Vp9Keys,
                         ::testing::Values(Vp9Case{"Profile0", 0, false, 2, false, 1, 1, 8},
                                           Vp9Case{"Profile1With444", 1, false, 1, true, 0, 0, 8},
                                           Vp9Case{"Profile2TenBit", 2, false, 5, false, 1, 1, 10},
                                           Vp9Case{"Profile3TwelveBit422", 3, true, 2, false, 1, 0, 12},
                                           Vp9Case{"Rgb", 1, false, 7, true, 0, 0, 8}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(Vp9KeyFrame, OtherFramesAreNotRead) {
    Vp9Case c{"", 0, false, 2, false, 1, 1, 8};
    Bytes inter = Vp9Key(c);
    inter[0] |= 0x04;  // frame_type 1
    EXPECT_FALSE(ReadVp9KeyFrame(inter.vec()).has_value());
    Bytes badSync = Vp9Key(c);
    badSync[1] ^= 0x40;
    EXPECT_FALSE(ReadVp9KeyFrame(badSync.vec()).has_value());
    EXPECT_FALSE(ReadVp9KeyFrame(std::vector<uint8_t>{0x82}).has_value()) << "cut short";
}

// A temporal delimiter, then a sequence header OBU with its size.
Bytes Obus(const Bytes& sequenceHeader) {
    return Bytes().U8(0x12).U8(0x00).U8(0x0A).U8(static_cast<uint8_t>(sequenceHeader.size())).Append(sequenceHeader);
}

Bits SequenceStart(uint32_t profile) {
    Bits b;
    b.Put(3, profile).Flag(false).Flag(false);  // profile, still picture, reduced header
    b.Flag(true).Put(32, 1).Put(32, 25).Flag(true).Put(1, 1);  // timing info, one tick per picture (uvlc 0)
    b.Flag(true).Put(5, 9).Put(32, 1).Put(10, 0);  // decoder model info, 10-bit delays
    b.Flag(false).Put(5, 0);                       // no initial delay, one operating point
    b.Put(12, 0).Put(5, 9).Flag(false).Flag(true).Put(10, 5).Put(10, 6).Flag(false);  // level 9, tier, model
    b.Put(4, 10).Put(4, 10).Put(11, 1919).Put(11, 1079);  // frame size bits and the largest frame
    b.Flag(false).Put(3, 0).Put(4, 0).Flag(true).Put(2, 0);  // frame ids, tools, order hint
    b.Flag(true).Flag(true).Put(3, 6);                       // screen content: select, integer mv: select
    b.Put(3, 0);                                             // superres, cdef, restoration
    return b;
}

TEST(Av1SequenceHeader, ProfileTwoTwelveBitWithColour) {
    Bits b = SequenceStart(2);
    b.Flag(true).Flag(true).Flag(false);              // high bit depth, twelve bit, not monochrome
    b.Flag(true).Put(8, 9).Put(8, 16).Put(8, 9);      // BT.2020, PQ
    b.Flag(true).Flag(true).Flag(false);              // full range, 4:2:2
    const auto seq = FindAv1SequenceHeader(Obus(b.Done()).vec());
    ASSERT_TRUE(seq.has_value());
    EXPECT_EQ(seq->profile, 2u);
    EXPECT_EQ(seq->maxWidth, 1920u);
    EXPECT_EQ(seq->maxHeight, 1080u);
    EXPECT_EQ(seq->bitDepth, 12u);
    EXPECT_EQ(seq->subsamplingX, 1u);
    EXPECT_EQ(seq->subsamplingY, 0u);
    EXPECT_EQ(seq->transfer, 16u);
    EXPECT_TRUE(seq->fullRange);
}

TEST(Av1SequenceHeader, ReducedStillPictureAndMonochrome) {
    Bits b;
    b.Put(3, 0).Flag(true).Flag(true).Put(5, 4);  // still, reduced, level
    b.Put(4, 7).Put(4, 7).Put(8, 63).Put(8, 47);
    b.Put(3, 0).Put(3, 0);                         // tools; superres, cdef, restoration
    b.Flag(true).Flag(true).Flag(false).Flag(false);  // 10-bit, monochrome, no colour, limited
    const auto seq = FindAv1SequenceHeader(Obus(b.Done()).vec());
    ASSERT_TRUE(seq.has_value());
    EXPECT_EQ(seq->maxWidth, 64u);
    EXPECT_EQ(seq->bitDepth, 10u);
    EXPECT_TRUE(seq->monochrome);
}

TEST(Av1SequenceHeader, DamagedObusAreNotRead) {
    EXPECT_FALSE(FindAv1SequenceHeader(Bytes().U8(0x12).U8(0x00).U8(0x0A).U8(0x7F).U8(0).vec()).has_value())
        << "a size past the bytes";
    EXPECT_FALSE(FindAv1SequenceHeader(Bytes().U8(0x12).U8(0xFF).U8(0xFF).U8(0xFF).U8(0xFF).U8(0xFF).U8(0xFF)
                                           .U8(0xFF).U8(0xFF).U8(0x01).vec())
                     .has_value())
        << "a leb128 of more than 8 bytes";
    EXPECT_FALSE(FindAv1SequenceHeader(Bytes().U8(0x92).vec()).has_value()) << "the forbidden bit";
    EXPECT_FALSE(FindAv1SequenceHeader(Obus(Bytes().U8(0xE0)).vec()).has_value()) << "profile 7";
    EXPECT_FALSE(FindAv1SequenceHeader(Obus(SequenceStart(0).Done()).vec()).has_value()) << "cut before the colour";
}

}  // namespace
}  // namespace zan
