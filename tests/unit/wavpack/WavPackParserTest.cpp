// WavPack: the first block's flags and metadata sub-blocks, and the tags.
#include <gtest/gtest.h>

#include "common/Harness.h"
#include "parsers/wavpack/WavPackParser.h"
#include "unit/tags/TagTestSupport.h"

namespace zan {
namespace {

using zantest::Bytes;

// Composes a WavPack block, a 32-byte header and its sub-blocks, and checks the format, duration,
// bit rate and tags WavPackParser reads from it. The size field leaves out the first 8 bytes, so a
// block without sub-blocks stores 24. The flag cases run through one parameterized test; the other
// tests vary the sample count, the version, the signature and the length of the data.
Bytes Block(uint32_t flags, uint32_t totalSamples, const Bytes& subBlocks, uint16_t version = 0x410, uint8_t high = 0) {
    const uint32_t size = static_cast<uint32_t>(24 + subBlocks.size());
    return Bytes().Text("wvpk").LE32(size).LE16(version).U8(0).U8(high).LE32(totalSamples).LE32(0).LE32(4096)
        .LE32(flags).LE32(0).Append(subBlocks);
}

// The rate index starts at bit 23: 9 is 44100 Hz, and 15 means the rate comes from a sub-block.
// The low two bits hold the bytes per sample less one, so 1 gives 16 bits and 3 gives 32.
constexpr uint32_t kRate44 = 9u << 23, k16Bit = 1, kMono = 4, kHybrid = 8, kFloat = 0x80, kRateCustom = 15u << 23;

struct FlagCase {
    const char* name;
    uint32_t flags;
    Bytes subBlocks;
    uint16_t channels;
    uint32_t rate;
    uint16_t bits;
    const char* codec;
};

void PrintTo(const FlagCase& c, std::ostream* os) { *os << c.name; }

class WavPackFlags : public ::testing::TestWithParam<FlagCase> {};

TEST_P(WavPackFlags, FormatOfTheFirstBlock) {
    const FlagCase& c = GetParam();
    const auto wv = zantest::Load<WavPackParser>(Block(c.flags, 88200, c.subBlocks).Zeros(1000));
    ASSERT_TRUE(wv.ok());
    EXPECT_EQ(wv.Format(0).format.audio.channels, c.channels);
    EXPECT_EQ(wv.Format(0).format.audio.samplesPerSec, c.rate);
    EXPECT_EQ(wv.Format(0).format.audio.bitsPerSample, c.bits);
    EXPECT_EQ(wv.CodecName(0), c.codec);
    EXPECT_EQ(wv.Format(0).codecId, 0x10002Fu);
}

// Sub-block sizes count 16-bit words, so 2 stands for 4 bytes. 0x67 carries the odd-size bit 0x40,
// which drops the last of them and leaves the 3 bytes of the rate.
INSTANTIATE_TEST_SUITE_P(
    Flags, WavPackFlags,
    ::testing::Values(FlagCase{"stereo 16-bit", kRate44 | k16Bit, {}, 2, 44100, 16, "WavPack Lossless"},
                      FlagCase{"mono hybrid", kRate44 | k16Bit | kMono | kHybrid, {}, 1, 44100, 16, "WavPack"},
                      FlagCase{"float", kRate44 | 3 | kFloat, {}, 2, 44100, 32, "WavPack Lossless"},
                      // ID_CHANNEL_INFO: 6 channels and a mask.
                      FlagCase{"six channels", kRate44 | k16Bit, Bytes().U8(0x0D).U8(2).U8(6).U8(0x3F).U8(0).U8(0), 6,
                               44100, 16, "WavPack Lossless"},
                      // ID_SAMPLE_RATE (odd size: 3 bytes in 2 words).
                      FlagCase{"custom rate", kRateCustom | k16Bit, Bytes().U8(0x67).U8(2).LE24(352800).U8(0), 2,
                               352800, 16, "WavPack Lossless"}));

TEST(WavPackParser, DurationTagsAndUnknownLength) {
    const Bytes tag = zantest::ApeTagBytes({zantest::ApeText("Title", "Wv Title"), zantest::ApeText("Artist", "Wv Band")});
    const auto wv = zantest::Load<WavPackParser>(Block(kRate44 | k16Bit, 441000, {}).Zeros(10000).Append(tag));
    ASSERT_TRUE(wv.ok());
    EXPECT_EQ(wv.U32(KeyMediaType), MediaWavPack);
    EXPECT_EQ(wv.Duration(), 10000u);
    EXPECT_EQ(wv.Text(KeyTitle), "Wv Title");
    // 32 + 10000 bytes of blocks over 10 s: the tag is not counted.
    EXPECT_EQ(wv.U32(KeyAudioBitRate), 8025u);
    // A sample count of all ones means the length is unknown, which is reported as 0.
    const auto unknown = zantest::Load<WavPackParser>(Block(kRate44 | k16Bit, 0xFFFFFFFFu, {}));
    ASSERT_TRUE(unknown.ok());
    EXPECT_EQ(unknown.Duration(), 0u);
    // Version 5 sample counts above 32 bits.
    const auto long40 = zantest::Load<WavPackParser>(Block(kRate44 | k16Bit, 0, {}, 0x410, 1));
    // A high byte of 1 over a low word of 0 is about 2^32 samples, and 2^32 / 44100 is 97391.548
    // s.
    EXPECT_EQ(long40.Duration(), 97391548u);
}

TEST(WavPackParser, Refuses) {
    EXPECT_FALSE(zantest::Load<WavPackParser>(Block(kRate44, 10, {}, 0x401)).ok()) << "version";
    EXPECT_FALSE(zantest::Load<WavPackParser>(Block(kRate44, 10, {}).PutText(0, "wvpK")).ok());
    EXPECT_FALSE(zantest::Load<WavPackParser>(Bytes().Text("wvpk").LE32(0)).ok()) << "cut";
    // A sub-block claiming 2^24 words inside a tiny block.
    EXPECT_TRUE(zantest::Load<WavPackParser>(Block(kRate44, 10, Bytes().U8(0x8D).LE24(0xFFFFFF))).ok());
}

}  // namespace
}  // namespace zan
