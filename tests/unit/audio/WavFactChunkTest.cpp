// WAV files with a "fact" chunk as ffmpeg writes them (tests/media/wav/):
// PCM takes no duration from it, compressed formats count its samples;
// and an INFO tag cut by the end of the file.
#include <gtest/gtest.h>

#include "common/Harness.h"
#include "common/TestSupport.h"
#include "parsers/audio/WavParser.h"

namespace zan {
namespace {

// ---- WAV: PCM takes no duration from a "fact" chunk -----------------------

TEST(WavFact, PcmIgnoresTheSampleCountCompressedCountsSamples) {
    const auto file = [](uint16_t tag) {
        zantest::WaveFields f{tag, 1, 8000, 16000, 2, 16};
        return zantest::RiffWave(64036, zantest::Bytes()
                                            .Chunk("fmt ", zantest::WaveFormatPayload(f))
                                            .Chunk("fact", zantest::Bytes().LE32(4000))
                                            .Chunk("data", zantest::Bytes().Zeros(16)));
    };
    auto pcm = zantest::Load<WavParser>(file(1).vec());
    ASSERT_EQ(pcm.result, ZAN_OK);
    EXPECT_EQ(pcm.Duration(), 1u) << "the data chunk's 16 bytes at the byte rate, not the fact count";
    auto adpcm = zantest::Load<WavParser>(file(2).vec());
    ASSERT_EQ(adpcm.result, ZAN_OK);
    EXPECT_EQ(adpcm.Duration(), 500u) << "4000 samples at 8000 Hz";
}

// A fact chunk past the first 64 KiB is not looked at.
TEST(WavFact, OnlyWithinTheHeader) {
    zantest::WaveFields f{2, 1, 8000, 16000, 2, 4};
    const zantest::Bytes wav = zantest::RiffWave(64036, zantest::Bytes()
                                                            .Chunk("fmt ", zantest::WaveFormatPayload(f))
                                                            .Chunk("JUNK", zantest::Bytes().Zeros(70000))
                                                            .Chunk("fact", zantest::Bytes().LE32(4000)));
    auto l = zantest::Load<WavParser>(wav.vec());
    ASSERT_EQ(l.result, ZAN_OK);
    EXPECT_EQ(l.Duration(), 4002u);
}

// Fuzz finding: an INFO text tag whose data the file does not hold (it
// ends right after the tag's header) reads as no tag, and a tag cut short
// keeps what the file holds.
TEST(WavInfo, TagCutByTheEndOfTheFile) {
    const zantest::Bytes fmt = zantest::Bytes().Chunk("fmt ", zantest::WaveFormatPayload({}));
    const zantest::Bytes empty =
        zantest::RiffWave(1000, zantest::Bytes(fmt).Text("LIST").LE32(200).Text("INFO").Text("INAM").LE32(100));
    auto l = zantest::Load<WavParser>(empty.vec());
    ASSERT_EQ(l.result, ZAN_OK);
    EXPECT_FALSE(l.Has(KeyTitle));
    const zantest::Bytes cut = zantest::RiffWave(
        1000, zantest::Bytes(fmt).Text("LIST").LE32(200).Text("INFO").Text("IART").LE32(100).Text("Cut"));
    auto c = zantest::Load<WavParser>(cut.vec());
    ASSERT_EQ(c.result, ZAN_OK);
    EXPECT_EQ(c.Text16(KeyArtist), u"Cut");
}

}  // namespace
}  // namespace zan
