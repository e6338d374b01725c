// Raw AC-3 and E-AC-3 streams: the first frame, the chain, the duration.
#include <gtest/gtest.h>

#include "common/Harness.h"
#include "common/TestSupport.h"
#include "formats/Ac3Header.h"
#include "parsers/ac3/Ac3Parser.h"

namespace zan {
namespace {

using zantest::Bits;
using zantest::Bytes;

// 48 kHz, 128 kbit/s (frmsizecod 16: 512 bytes), stereo 2/0 with LFE.
Bytes Ac3Frame(uint32_t frmsizecod = 16, uint32_t fscod = 0) {
    Bytes head = Bits().Put(16, 0x0B77).Put(16, 0).Put(2, fscod).Put(6, frmsizecod).Put(5, 8).Put(3, 0).Put(3, 2)
                     .Put(2, 0).Put(1, 1).Done(false);
    const auto h = ParseAc3Header(head.Zeros(8).data());
    Bytes frame = Bits().Put(16, 0x0B77).Put(16, 0).Put(2, fscod).Put(6, frmsizecod).Put(5, 8).Put(3, 0).Put(3, 2)
                      .Put(2, 0).Put(1, 1).Done(false);
    frame.Zeros(h->frameBytes - frame.size());
    return frame;
}

// E-AC-3, independent (0) or dependent (1), 48 kHz, 6 blocks, 5.1.
Bytes Eac3Frame(uint32_t words, uint32_t streamType = 0) {
    Bytes frame = Bits().Put(16, 0x0B77).Put(2, streamType).Put(3, 0).Put(11, words - 1).Put(2, 0).Put(2, 3).Put(3, 7)
                      .Put(1, 1).Put(5, 16).Done(false);
    frame.Zeros(words * 2 - frame.size());
    return frame;
}

// A dependent E-AC-3 substream of the given acmod with a chanmap (none
// when 0): dialnorm 0, no compression word, chanmape, chanmap.
Bytes Eac3Dependent(uint32_t words, uint32_t acmod, uint32_t chanmap) {
    Bits bits;
    bits.Put(16, 0x0B77).Put(2, 1).Put(3, 0).Put(11, words - 1).Put(2, 0).Put(2, 3).Put(3, acmod).Put(1, 0).Put(5, 16)
        .Put(5, 0).Put(1, 0);
    if (chanmap != 0) bits.Put(1, 1).Put(16, chanmap); else bits.Put(1, 0);
    Bytes frame = bits.Done(false);
    frame.Zeros(words * 2 - frame.size());
    return frame;
}

// Locations in chanmap's order, first bit most significant.
constexpr uint32_t kLs = 0x1000, kRs = 0x0800, kBackPair = 0x0200, kWidePair = 0x0020, kHeightPair = 0x0010;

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
    Bytes offset = Bytes().U8(0).Append(Ac3Frame()).Append(Ac3Frame()).Append(Ac3Frame());
    EXPECT_FALSE(zantest::Load<Ac3Parser>(offset).ok());
    MemorySource memory(offset.vec());
    SourceHandle handle(&memory);
    EXPECT_EQ(DetectAc3(handle, nullptr), 0u);
}

}  // namespace
}  // namespace zan
