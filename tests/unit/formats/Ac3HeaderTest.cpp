// The shared AC-3 and E-AC-3 header reader: rates, frame sizes, channel
// locations of each coding mode, and the channel map of dependent substreams.
#include <gtest/gtest.h>

#include <optional>

#include "formats/Ac3Header.h"
#include "unit/ac3/Ac3TestSupport.h"

namespace zan {
namespace {

using namespace ac3test;

TEST(Ac3Header, LocationsOfEveryCodingModeCountItsChannels) {
    const uint16_t full[8] = {2, 1, 2, 3, 3, 4, 4, 5};
    for (uint32_t acmod = 0; acmod < 8; ++acmod) {
        for (uint32_t lfeon = 0; lfeon < 2; ++lfeon) {
            EXPECT_EQ(Ac3LocationChannels(Ac3Locations(acmod, lfeon)), full[acmod] + lfeon) << acmod << " " << lfeon;
        }
    }
}

TEST(Ac3Header, DependentSubstreamChannelMap) {
    struct Case {
        const char* label;
        uint32_t acmod, chanmap;
        uint16_t channels;  // of the substream alone
        uint16_t program;   // with the 5.1 independent substream before it
    } cases[] = {
        {"back pair", 2, kBackPair, 2, 8},
        {"surrounds replaced and back pair", 6, kLs | kRs | kBackPair, 4, 8},
        {"wide and height pairs", 6, kWidePair | kHeightPair, 4, 10},
        {"no chanmap: the coding mode's locations", 2, 0, 2, 6},
    };
    const auto independent = ParseAc3Header(Eac3Frame(384).data());
    ASSERT_TRUE(independent);
    for (const Case& c : cases) {
        const Bytes frame = Eac3Dependent(128, c.acmod, c.chanmap);
        const auto h = ParseAc3Header(frame.data(), frame.size());
        ASSERT_TRUE(h) << c.label;
        EXPECT_EQ(h->streamType, 1u) << c.label;
        EXPECT_EQ(h->channels, c.channels) << c.label;
        EXPECT_EQ(Ac3LocationChannels(independent->locations | h->locations), c.program) << c.label;
    }
    // Centre only by its coding mode, the back pair by its chanmap, which
    // here ends in the ninth byte: with eight bytes the coding mode stands.
    const Bytes frame = Eac3Dependent(128, 1, kBackPair);
    EXPECT_EQ(ParseAc3Header(frame.data())->channels, 1u);
    EXPECT_EQ(ParseAc3Header(frame.data(), 9)->channels, 2u);
    EXPECT_EQ(ParseAc3Header(frame.data(), 7), std::nullopt);
}

TEST(Ac3Header, RatesSizesAndChannels) {
    const Bytes f48 = Ac3Frame(16, 0), f44 = Ac3Frame(17, 1), f32 = Ac3Frame(16, 2);
    EXPECT_EQ(ParseAc3Header(f48.data())->frameBytes, 512u);
    EXPECT_EQ(ParseAc3Header(f44.data())->frameBytes, 558u) << "279 words at 44.1 kHz, odd code";
    EXPECT_EQ(ParseAc3Header(f32.data())->frameBytes, 768u);
    EXPECT_EQ(ParseAc3Header(f48.data())->channels, 3u) << "2/0 and LFE";
    EXPECT_EQ(ParseAc3Header(f44.data())->sampleRate, 44100u);
    const Bytes bad = Bytes(Ac3Frame()).PutBE32(4, 0xC0000000u);
    EXPECT_FALSE(ParseAc3Header(bad.data())) << "fscod 3";
}

}  // namespace
}  // namespace zan
