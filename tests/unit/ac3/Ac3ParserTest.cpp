// Raw AC-3 and E-AC-3 streams: the first frame, the chain, the duration.
#include <gtest/gtest.h>

#include "common/Harness.h"
#include "common/TestSupport.h"
#include "parsers/ac3/Ac3Parser.h"
#include "unit/ac3/Ac3TestSupport.h"

namespace zan {
namespace {

using namespace ac3test;

// Feeds the parser streams built from the frame helpers and checks what it reports, from plain
// AC-3 to E-AC-3 with dependent substreams and broken chains. Time follows the frames of the
// independent substream, 1536 samples or 32 ms at 48 kHz, while the channel count can also grow
// through a dependent substream's channel map. A stream is accepted when its frames follow one
// another from byte 0 at one sample rate, for long enough or up to the end of the file.
TEST(Ac3Parser, ChainedFramesAndDuration) {
    Bytes stream;
    stream.Repeat(Ac3Frame(), 30);  // 30 x 1536 samples at 48 kHz
    const auto ac3 = zantest::Load<Ac3Parser>(stream);
    ASSERT_TRUE(ac3.ok());
    EXPECT_EQ(ac3.U32(KeyMediaType), MediaAc3);
    EXPECT_EQ(ac3.Duration(), 960u);
    EXPECT_EQ(ac3.U32(KeyAudioBitRate), 128000u);
    EXPECT_EQ(ac3.CodecName(0), "AC3");
    EXPECT_EQ(ac3.Format(0).codecId, 0x100015u);
    // Beyond the window the size gives the duration: 200 frames.
    Bytes big;
    big.Repeat(Ac3Frame(), 200);
    EXPECT_EQ(zantest::Load<Ac3Parser>(big).Duration(), 6400u);
}

TEST(Ac3Parser, EnhancedWithDependentSubstream) {
    Bytes stream;
    // A pair is 768 + 256 = 1024 bytes per 32 ms, hence the 256000 bit/s below: the dependent
    // frame counts for the rate but not for the time. It carries no channel map, so the channels
    // stay at 6.
    for (int i = 0; i < 10; ++i) stream.Append(Eac3Frame(384)).Append(Eac3Frame(128, 1));
    const auto eac3 = zantest::Load<Ac3Parser>(stream);
    ASSERT_TRUE(eac3.ok());
    EXPECT_EQ(eac3.CodecName(0), "E-AC3");
    EXPECT_EQ(eac3.Duration(), 320u) << "10 frames of 1536 samples; the dependent frames add no time";
    EXPECT_EQ(eac3.U32(KeyAudioBitRate), 256000u);
    EXPECT_EQ(eac3.Format(0).format.audio.channels, 6u);
}

TEST(Ac3Parser, DependentSubstreamAddsTheBackPair) {
    // 7.1: 5.1 in the independent substream, Lrs/Rrs in the dependent one.
    Bytes stream;
    for (int i = 0; i < 10; ++i) stream.Append(Eac3Frame(384)).Append(Eac3Dependent(128, 2, kBackPair));
    const auto eac3 = zantest::Load<Ac3Parser>(stream);
    ASSERT_TRUE(eac3.ok());
    EXPECT_EQ(eac3.Format(0).format.audio.channels, 8u);
    EXPECT_EQ(eac3.Stream(0).format.audio.channels, 8u);
    EXPECT_EQ(eac3.Duration(), 320u);
}

TEST(Ac3Parser, SecondProgramAddsNoChannels) {
    // Independent substream 1 and its dependent describe another program.
    Bytes stream;
    for (int i = 0; i < 10; ++i) {
        Bytes second = Eac3Frame(384);
        // Byte 2 holds two bits of stream type, three of substream id and three of the frame size,
        // so 0x08 sets the lowest id bit. The dependent frame after it belongs to substream 1, and
        // its back pair must not raise 6 channels to 8.
        second[2] = static_cast<uint8_t>(second[2] | 0x08);  // substreamid 1
        stream.Append(Eac3Frame(384)).Append(second).Append(Eac3Dependent(128, 2, kBackPair));
    }
    const auto eac3 = zantest::Load<Ac3Parser>(stream);
    ASSERT_TRUE(eac3.ok());
    EXPECT_EQ(eac3.Format(0).format.audio.channels, 6u);
}

TEST(Ac3Parser, ChainMustHold) {
    Bytes two;
    two.Repeat(Ac3Frame(), 2).Zeros(100);
    EXPECT_FALSE(zantest::Load<Ac3Parser>(two).ok()) << "two frames, then no sync";
    Bytes exact;
    exact.Repeat(Ac3Frame(), 2);
    EXPECT_TRUE(zantest::Load<Ac3Parser>(exact).ok()) << "two frames that end the file";
    Bytes mixed = Bytes().Append(Ac3Frame(16, 0)).Append(Ac3Frame(17, 1)).Append(Ac3Frame(16, 0));
    EXPECT_FALSE(zantest::Load<Ac3Parser>(mixed).ok()) << "the rate changes";
    // One byte moves the frames off the start; neither the parser nor the detector searches for a
    // later sync word.
    Bytes offset = Bytes().U8(0).Append(Ac3Frame()).Append(Ac3Frame()).Append(Ac3Frame());
    EXPECT_FALSE(zantest::Load<Ac3Parser>(offset).ok());
    MemorySource memory(offset.vec());
    SourceHandle handle(&memory);
    EXPECT_EQ(DetectAc3(handle, nullptr), 0u);
}

}  // namespace
}  // namespace zan
