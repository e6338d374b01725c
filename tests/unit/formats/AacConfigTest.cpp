// The shared AAC configuration reader: the AudioSpecificConfig fields.
#include <gtest/gtest.h>

#include <vector>

#include "formats/AacConfig.h"

namespace zan {
namespace {

using Bytes = std::vector<uint8_t>;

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

TEST(AacChannelCount, OfEveryConfiguration) {
    // 7 is 7.1; 11 to 14 came with later amendments (6.1, 7.1 back, 22.2,
    // 7.1 with height); 0 is a program config element; the rest reserved.
    const uint16_t expected[17] = {0, 1, 2, 3, 4, 5, 6, 8, 0, 0, 0, 7, 8, 24, 8, 0, 0};
    for (uint32_t config = 0; config <= 16; ++config) EXPECT_EQ(AacChannelCount(config), expected[config]) << config;
}

TEST(AacChannelCount, ConfigurationThirteenFromAnAudioSpecificConfig) {
    // LC, 48000 Hz, channel configuration 13 (22.2).
    AacConfig config;
    const Bytes bytes = {0x11, 0xE8};
    ASSERT_TRUE(ReadAudioSpecificConfig(bytes.data(), bytes.size(), &config));
    EXPECT_EQ(config.channels, 24);
}

}  // namespace
}  // namespace zan
