// MPEG-2.5 Layer III as lame writes it (tests/media/mp3/), at every rate
// and channel mode: padded and unpadded frames alternate.
#include <gtest/gtest.h>

#include "common/Harness.h"
#include "unit/audio/AudioTestSupport.h"
#include "io/CodecIds.h"
#include "parsers/audio/Mp3Parser.h"

namespace zan {
namespace {

// ---- MPEG-2.5 Layer III: padded and unpadded frames alternate -----------

struct Mpeg25Case {
    uint32_t rateIndex;  // 0 11025, 1 12000, 2 8000
    uint32_t mode;       // 0 stereo, 1 joint, 2 dual, 3 mono
    uint32_t bitRateIndex;
};

class Mpeg25 : public ::testing::TestWithParam<Mpeg25Case> {};

TEST_P(Mpeg25, EveryRateAndModeIsRead) {
    const Mpeg25Case& c = GetParam();
    // Sync, version 00 (MPEG-2.5), layer 01 (III), no CRC.
    const uint32_t base = 0xFFE20000u | (c.bitRateIndex << 12) | (c.rateIndex << 10) | (c.mode << 6);
    audiotest::ByteVec file;
    for (int i = 0; i < 40; ++i) {
        const uint32_t header = base | (i % 2 == 1 ? 0x200u : 0u);
        const audiotest::ByteVec frame = audiotest::MpegFrame(header);
        ASSERT_GT(frame.size(), 4u);
        file.insert(file.end(), frame.begin(), frame.end());
    }
    auto l = zantest::Load<Mp3Parser>(file);
    ASSERT_EQ(l.result, ZAN_OK) << std::hex << base;
    const ZanStreamFormat f = l.Format(0);
    EXPECT_EQ(f.codecId, kCodecMpeg25Layer3);
    constexpr uint32_t kRates[] = {11025, 12000, 8000};
    EXPECT_EQ(f.format.audio.samplesPerSec, kRates[c.rateIndex]);
    EXPECT_EQ(f.format.audio.channels, c.mode == 3 ? 1u : 2u);
}

std::vector<Mpeg25Case> Mpeg25Cases() {
    std::vector<Mpeg25Case> cases;
    for (uint32_t rate = 0; rate < 3; ++rate) {
        for (uint32_t mode = 0; mode < 4; ++mode) {
            for (uint32_t bitRate : {1u, 2u, 4u, 8u}) cases.push_back({rate, mode, bitRate});
        }
    }
    return cases;
}

INSTANTIATE_TEST_SUITE_P(RatesModes, Mpeg25, ::testing::ValuesIn(Mpeg25Cases()));

}  // namespace
}  // namespace zan
