// The shared H.264 and AAC configuration readers: picture size from a
// sequence parameter set and the AudioSpecificConfig fields.
#include <gtest/gtest.h>

#include <vector>

#include "common/TestSupport.h"
#include "formats/AacConfig.h"
#include "parsers/codec/AvcConfig.h"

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
    PictureSize size;
    ASSERT_TRUE(ReadSpsPictureSize(c.sps.data(), c.sps.size(), &size));
    EXPECT_EQ(size.width, c.width);
    EXPECT_EQ(size.height, c.height);
}

TEST_P(SpsPictureSize, CutShortIsRefusedOrStillBounded) {
    const Bytes& sps = GetParam().sps;
    for (size_t cut = 0; cut < sps.size(); ++cut) {
        PictureSize size;
        if (ReadSpsPictureSize(sps.data(), cut, &size)) {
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
// (31 leading zeros): the running scale wraps modulo 256 instead of
// overflowing. Found by the FLV fuzz target.
TEST(SpsPictureSize, HugeScalingListDeltaIsSteppedOver) {
    zantest::Bits bits;
    // id 0, chroma 4:2:0, 8-bit luma and chroma, no bypass, scaling matrix
    // and its first list present.
    bits.Put(1, 0b1).Put(3, 0b010).Put(1, 0b1).Put(1, 0b1).Put(1, 0).Put(1, 1).Put(1, 1);
    // delta_scale = 2^31 - 1: code number 2^32 - 3.
    bits.Put(31, 0).Put(1, 1).Put(31, 0x7FFFFFFE);
    bits.Put(32, 0xFFFFFFFF);
    const Bytes sps = zantest::Bytes{0x67, 100, 0x00, 0x1e}.Append(bits.Done(false)).vec();
    PictureSize size;
    ReadSpsPictureSize(sps.data(), sps.size(), &size);
    EXPECT_LE(size.width, 16u * 65536);
}

TEST(SpsPictureSize, CroppingPastThePictureIsRefused) {
    // Baseline, one macroblock (16 x 16), cropping 3 or 9 chroma units (6
    // or 18 pixels) off the left. Bits after profile, flags and level:
    // ue 0 (id), ue 0 (frame num), ue 0 (poc type), ue 0 (poc lsb), ue 1
    // (refs), gaps 0, ue 0, ue 0 (size), frame mbs only 1, direct 1,
    // cropping 1, ue left, ue 0, ue 0, ue 0, stop bit.
    const Bytes fits = {0x67, 0x42, 0x00, 0x1e, 0xF4, 0xF9, 0x3C};
    const Bytes past = {0x67, 0x42, 0x00, 0x1e, 0xF4, 0xF8, 0xAF};
    PictureSize size;
    ASSERT_TRUE(ReadSpsPictureSize(fits.data(), fits.size(), &size));
    EXPECT_EQ(size.width, 10u);
    EXPECT_EQ(size.height, 16u);
    EXPECT_FALSE(ReadSpsPictureSize(past.data(), past.size(), &size));
}

struct AscCase {
    const char* label;
    Bytes bytes;
    bool ok;
    uint32_t objectType, rate;
    uint16_t channels;
    bool sbr = false;
};

class AudioSpecificConfigs : public ::testing::TestWithParam<AscCase> {};

TEST_P(AudioSpecificConfigs, GiveTypeRateAndChannels) {
    const AscCase& c = GetParam();
    AacConfig config;
    ASSERT_EQ(ReadAudioSpecificConfig(c.bytes.data(), c.bytes.size(), &config), c.ok);
    if (!c.ok) return;
    EXPECT_EQ(config.objectType, c.objectType);
    EXPECT_EQ(config.samplesPerSec, c.rate);
    EXPECT_EQ(config.channels, c.channels);
    EXPECT_EQ(config.sbr, c.sbr);
}

INSTANTIATE_TEST_SUITE_P(
    Configs, AudioSpecificConfigs,
    ::testing::Values(AscCase{"Lc44100Stereo", {0x12, 0x10}, true, 2, 44100, 2},
                      AscCase{"Lc48000Surround71", {0x11, 0xB8}, true, 2, 48000, 8},
                      AscCase{"Lc7350Mono", {0x16, 0x08}, true, 2, 7350, 1},
                      // HE-AAC signalled explicitly: 24 kHz core, 48 kHz SBR.
                      AscCase{"HeAac", {0x2B, 0x09, 0x88, 0x00}, true, 5, 48000, 1, true},
                      // LC 22050 Hz core, then the sync extension 0x2B7 with
                      // SBR present at 44100 Hz.
                      AscCase{"HeAacBackwardCompatible", {0x13, 0x90, 0x56, 0xE5, 0xA0}, true, 2, 44100, 2, true},
                      // The same with sbrPresentFlag 0: the core rate.
                      AscCase{"SyncExtensionWithoutSbr", {0x13, 0x90, 0x56, 0xE5, 0x00}, true, 2, 22050, 2},
                      // Channel configuration 0: a program config element
                      // follows, not a sync extension.
                      AscCase{"ProgramConfigNotReadAsExtension", {0x13, 0x80, 0x56, 0xE5, 0xA0}, true, 2, 22050, 0},
                      // Frequency index 15: a 24-bit frequency follows (44100).
                      AscCase{"ExplicitFrequency", {0x17, 0x80, 0x56, 0x22, 0x10}, true, 2, 44100, 2},
                      // Object type 31: six more bits (32 + 2 = 34).
                      AscCase{"EscapedObjectType", {0xF8, 0x48, 0x40}, true, 34, 44100, 2},
                      AscCase{"ObjectTypeZero", {0x02, 0x10}, false, 0, 0, 0},
                      AscCase{"ReservedIndex", {0x16, 0x90}, false, 0, 0, 0},
                      AscCase{"CutShort", {0x12}, false, 0, 0, 0}, AscCase{"Empty", {}, false, 0, 0, 0}),
    [](const auto& info) { return std::string(info.param.label); });

}  // namespace
}  // namespace zan
