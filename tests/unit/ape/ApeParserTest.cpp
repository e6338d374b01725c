// Monkey's Audio: the descriptor and header of 3.98 and later, the header
// of earlier versions, the tags.
#include <gtest/gtest.h>

#include "common/Harness.h"
#include "parsers/ape/ApeParser.h"
#include "unit/tags/TagTestSupport.h"

namespace zan {
namespace {

using zantest::Bytes;

// Builds headers of both layouts byte by byte and checks the duration, sample size and tag title
// the parser takes from them. Newer files have a 52-byte descriptor whose length leads to a
// 24-byte header with the blocks per frame in it; older ones have a single header, from which the
// parser must work out blocks per frame and bits. In both, the last frame has its own block count,
// so the length is (frames - 1) x blocks per frame + final blocks.
Bytes NewHeader(uint16_t version, uint32_t blocksPerFrame, uint32_t finalBlocks, uint32_t frames, uint16_t bits,
                uint16_t channels, uint32_t rate) {
    Bytes b;
    b.Text("MAC ").LE16(version).LE16(0).LE32(52).LE32(24).LE32(0).LE32(0).LE32(0).LE32(0).LE32(0).Zeros(16);
    b.LE16(2000).LE16(0).LE32(blocksPerFrame).LE32(finalBlocks).LE32(frames).LE16(bits).LE16(channels).LE32(rate);
    return b;
}

Bytes OldHeader(uint16_t version, uint16_t level, uint16_t flags, uint16_t channels, uint32_t rate, uint32_t frames,
                uint32_t finalBlocks) {
    return Bytes().Text("MAC ").LE16(version).LE16(level).LE16(flags).LE16(channels).LE32(rate).LE32(44).LE32(0)
        .LE32(frames).LE32(finalBlocks);
}

TEST(ApeParser, DescriptorHeader) {
    const Bytes tag = zantest::ApeTagBytes({zantest::ApeText("Title", "Ape Song")});
    const auto ape = zantest::Load<ApeParser>(NewHeader(3990, 294912, 44100, 3, 24, 2, 44100).Zeros(1000).Append(tag));
    ASSERT_TRUE(ape.ok());
    EXPECT_EQ(ape.U32(KeyMediaType), MediaMonkeysAudio);
    // (3 - 1) x 294912 + 44100 blocks at 44.1 kHz.
    EXPECT_EQ(ape.Duration(), 14374u);
    EXPECT_EQ(ape.Format(0).format.audio.bitsPerSample, 24u);
    EXPECT_EQ(ape.CodecName(0), "Monkey's Audio");
    EXPECT_EQ(ape.Text(KeyTitle), "Ape Song");
}

struct OldCase {
    uint16_t version;
    uint16_t level;
    uint16_t flags;
    uint16_t bits;
    uint32_t durationMs;
};

TEST(ApeParser, OldHeadersByVersionAndLevel) {
    // Two frames, the last with 1000 blocks, at 8 kHz.
    const OldCase cases[] = {
        {3970, 2000, 0, 16, (294912 + 1000) * 1000ull / 8000},
        {3920, 2000, 1, 8, (73728 + 1000) * 1000ull / 8000},
        {3800, 4000, 8, 24, (73728 + 1000) * 1000ull / 8000},
        {3800, 3000, 0, 16, (9216 + 1000) * 1000ull / 8000},
    };
    // The version and level choose the blocks per frame: 294912 for 3970, 73728 for 3920 and for
    // 3800 at level 4000, 9216 for 3800 at level 3000. The first case is (294912 + 1000) / 8 =
    // 36989 ms. Flag 1 means 8 bits, flag 8 means 24, neither means 16.
    for (const OldCase& c : cases) {
        const auto ape = zantest::Load<ApeParser>(OldHeader(c.version, c.level, c.flags, 1, 8000, 2, 1000));
        ASSERT_TRUE(ape.ok()) << c.version;
        EXPECT_EQ(ape.Duration(), c.durationMs) << c.version;
        EXPECT_EQ(ape.Format(0).format.audio.bitsPerSample, c.bits) << c.version;
    }
}

TEST(ApeParser, Refuses) {
    EXPECT_FALSE(zantest::Load<ApeParser>(NewHeader(3700, 9216, 1, 1, 16, 2, 44100)).ok()) << "too old";
    EXPECT_FALSE(zantest::Load<ApeParser>(NewHeader(3990, 9216, 1, 1, 16, 0, 44100)).ok()) << "no channels";
    // Offset 8 holds the descriptor's length, which says where the header starts.
    EXPECT_FALSE(zantest::Load<ApeParser>(NewHeader(3990, 9216, 1, 1, 16, 2, 44100).PutLE32(8, 0xFFFFFFF0u)).ok())
        << "descriptor past the file";
    // Frame counts near 2^32 saturate the duration instead of wrapping.
    const auto huge = zantest::Load<ApeParser>(NewHeader(3990, 0xFFFFFFFFu, 0xFFFFFFFFu, 0xFFFFFFFFu, 16, 2, 1));
    // These counts give almost 2^64 blocks at 1 Hz, so the step to milliseconds does not fit in 64
    // bits.
    ASSERT_TRUE(huge.ok());
    EXPECT_EQ(huge.Duration(), UINT32_MAX);
}

}  // namespace
}  // namespace zan
