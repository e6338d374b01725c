/*
 * Exercises AacParser on ADTS streams, nearly all built in memory. Frame builders repeat or damage
 * synthetic frames, the harness loads the bytes into a parser, and the tests then read back block
 * counts, duration, stream formats and attributes. The expected counts share one rule: the first
 * frame's blocks are left out, so N one-block frames give N - 1. Damage in the first two headers
 * makes the load fail, while damage later on only ends the walk and keeps what was counted so far.
 */
#include <gtest/gtest.h>

#include "common/Harness.h"
#include "unit/audio/AudioTestSupport.h"
#include "core/AttributeKeys.h"
#include "parsers/audio/AacParser.h"

namespace zan::audiotest {
namespace {

// Returns `count` identical copies of one frame back to back, so a test can work out byte totals
// and block counts from the layout alone.
ByteVec Frames(const AdtsLayout& layout, size_t count) {
    Bytes b;
    b.Repeat(AdtsFrame(layout), count);
    return b;
}

TEST(AacParser, CountsBlocksAfterTheFirstFrame) {
    // 432 frames of one block at 44100 Hz stereo: 431 blocks counted.
    AdtsLayout layout;
    layout.length = 300;
    auto l = zantest::Load<AacParser>(Frames(layout, 432));
    ASSERT_TRUE(l.ok());
    EXPECT_EQ(l->BlockCount(), 431u);
    // In milliseconds, truncated: 431 x 1024 / 44100 is 10.0078 s, which gives 10007.
    EXPECT_EQ(l.Duration(), 10007u);
    EXPECT_EQ(l.U32(KeyMediaType), 10u);
    const ZanStreamInfo info = l.Stream(0);
    const ZanStreamFormat format = l.Format(0);
    EXPECT_EQ(zantest::CodecName(info), "ADTS AAC");
    EXPECT_EQ(format.codecId, 0x100012u);
    EXPECT_EQ(info.format.audio.formatTag, 0);
    EXPECT_EQ(info.format.audio.channels, 2);
    EXPECT_EQ(info.format.audio.samplesPerSec, 44100u);
    // Two channels of 16-bit samples make 4 bytes, and 44100 x 4 gives the 176400 bytes per second
    // below.
    EXPECT_EQ(info.format.audio.blockAlign, 4);
    EXPECT_EQ(info.format.audio.bitsPerSample, 16);
    EXPECT_EQ(info.format.audio.avgBytesPerSec, 176400u);
    // The stream info keeps a bit rate of 0; the coded rate is expected only in the stream format
    // and in the attribute.
    EXPECT_EQ(info.format.audio.bitRate, 0u);
    EXPECT_EQ(format.format.audio.avgBytesPerSec, 176400u);
    // The coded rate: 431 frames of 300 bytes over 431 x 1024 samples, not
    // the 1411200 bit/s of the PCM it decodes to.
    const uint32_t coded = static_cast<uint32_t>(300.0 * 8 * 44100 / 1024);
    EXPECT_EQ(l.U32(KeyAudioBitRate), coded);
    EXPECT_EQ(format.format.audio.bitRate, coded);
}

TEST(AacParser, BlocksPerFrameAreAdded) {
    AdtsLayout layout;
    layout.blocks = 4;
    layout.sampleRateIndex = 3;  // 48000
    auto l = zantest::Load<AacParser>(Frames(layout, 11));
    ASSERT_TRUE(l.ok());
    // Eleven frames less the first leave 10, at 4 blocks each.
    EXPECT_EQ(l->BlockCount(), 40u);
    // 1.024e10 / 48000 is the length of one 1024-sample block in 100 ns units, about 213333.3; 40
    // blocks times 0.0001 come to 853 ms after truncation.
    EXPECT_EQ(l.Duration(), static_cast<uint32_t>(1.024e10 / 48000 * 40 * 0.0001));
}

TEST(AacParser, ConstructorAttributes) {
    MemorySource memory(ByteVec{});
    SourceHandle handle(&memory);
    // Built directly instead of through Load, so the checks see the state before any parsing: the
    // media type is still 0, where a loaded stream reports 10.
    AacParser parser(&handle);
    EXPECT_EQ(zantest::AttrU32(parser, KeySeekable), 1u);
    EXPECT_EQ(zantest::AttrU32(parser, KeyMediaType), 0u);
    EXPECT_EQ(parser.GetFormatCount(), 0u);
}

TEST(AacParser, CutMidHeaderStopsTheWalk) {
    AdtsLayout layout;
    Bytes file;
    file.Append(Frames(layout, 20));
    const ByteVec next = AdtsFrame(layout);
    // Four bytes are too few for an ADTS header, so the tail adds no block, yet the load still
    // succeeds.
    file.Append(ByteVec(next.begin(), next.begin() + 4));
    auto l = zantest::Load<AacParser>(file);
    ASSERT_TRUE(l.ok());
    EXPECT_EQ(l->BlockCount(), 19u);
}

TEST(AacParser, GarbageAfterTheLastFrameStopsCounting) {
    AdtsLayout layout;
    Bytes file;
    // The 20 good frames behind the text must stay uncounted: the walk does not search for a new
    // sync point once a header fails.
    file.Append(Frames(layout, 20)).Text("garbage that is not a header").Append(Frames(layout, 20));
    auto l = zantest::Load<AacParser>(file);
    ASSERT_TRUE(l.ok());
    EXPECT_EQ(l->BlockCount(), 19u);
}

TEST(AacParser, LastFrameCutShortCountsItsBytesThatExist) {
    AdtsLayout layout;
    Bytes file;
    file.Append(Frames(layout, 10));
    const ByteVec next = AdtsFrame(layout);
    file.Append(ByteVec(next.begin(), next.begin() + 50));
    auto l = zantest::Load<AacParser>(file);
    ASSERT_TRUE(l.ok());
    EXPECT_EQ(l->BlockCount(), 10u);
    const double seconds = 10.0 * 1024 / 44100;
    // The first frame is left out of the bytes as well as the blocks: 9 whole frames of 100 bytes
    // plus the 50 that exist make 950 bytes over 10 blocks, about 32730 bit/s. Using the cut
    // frame's declared length would give a higher rate.
    EXPECT_EQ(l.U32(KeyAudioBitRate), static_cast<uint32_t>((9 * 100 + 50) * 8 / seconds));
}

TEST(AacParser, ChannelConfigurationZero) {
    AdtsLayout layout;
    layout.channels = 0;
    auto l = zantest::Load<AacParser>(Frames(layout, 10));
    ASSERT_TRUE(l.ok());
    EXPECT_EQ(l.Stream(0).format.audio.channels, 0);
    EXPECT_EQ(l.Stream(0).format.audio.blockAlign, 0);
    EXPECT_EQ(l.Stream(0).format.audio.avgBytesPerSec, 0u);
    // The coded rate does not depend on the channel count.
    EXPECT_GT(l.U32(KeyAudioBitRate), 0u);
}

TEST(AacParser, ChannelConfigurationSevenIsEightChannels) {
    // Configuration 7 is 7.1: eight channels, not seven.
    AdtsLayout layout;
    layout.channels = 7;
    auto l = zantest::Load<AacParser>(Frames(layout, 10));
    ASSERT_TRUE(l.ok());
    EXPECT_EQ(l.Stream(0).format.audio.channels, 8);
    EXPECT_EQ(l.Stream(0).format.audio.blockAlign, 16);
}

TEST(AacParser, LayerAndProfileAreCheckedOnlyInTheFirstTwoHeaders) {
    AdtsLayout layout;
    AdtsLayout odd = layout;
    odd.profile = 2;
    odd.layer = 1;
    Bytes file;
    // Two good frames fill both checked headers. The three odd ones use a layer and a profile that
    // fail a load when they come first, yet here they are counted: 5 frames less the first give 4.
    file.Append(Frames(layout, 2)).Append(Frames(odd, 3));
    auto l = zantest::Load<AacParser>(file);
    ASSERT_TRUE(l.ok());
    EXPECT_EQ(l->BlockCount(), 4u);
}

struct BadAac {
    const char* name;
    ByteVec bytes;
};

class AacBadInput : public ::testing::TestWithParam<BadAac> {};

TEST_P(AacBadInput, Fails) {
    auto l = zantest::Load<AacParser>(GetParam().bytes);
    EXPECT_EQ(l.result, ZAN_E_FAIL);
    // The parser object can still be queried after a failed load, and it must not expose a
    // half-built format.
    EXPECT_EQ(l->GetFormatCount(), 0u);
}

// Takes a plain function pointer, so only lambdas without captures can be passed. The change
// applies to every frame, the first included.
ByteVec WithLayout(void (*change)(AdtsLayout&), size_t count = 5) {
    AdtsLayout layout;
    change(layout);
    return Frames(layout, count);
}

// `n` must not exceed the size of `v`, as nothing here checks it.
ByteVec Prefix(const ByteVec& v, size_t n) { return ByteVec(v.begin(), v.begin() + n); }

// A frame whose length field says `length` (the bytes stay as they were).
ByteVec WithLengthField(ByteVec f, uint32_t length) {
    // The 13-bit length is spread over three bytes: the top 2 bits go in the low end of byte 3,
    // the next 8 in byte 4 and the last 3 in the high end of byte 5. The masks keep the
    // neighbouring fields. A length of 300 stores 0, 0x25 and 0x80.
    f[3] = static_cast<uint8_t>((f[3] & 0xFC) | ((length >> 11) & 3));
    f[4] = static_cast<uint8_t>(length >> 3);
    f[5] = static_cast<uint8_t>((f[5] & 0x1F) | ((length & 7) << 5));
    return f;
}

// Only the first frame's length field is wrong; the frames after it are good, so a failure comes
// from that field.
ByteVec FirstLength(uint32_t length) {
    Bytes b;
    b.Append(WithLengthField(AdtsFrame(AdtsLayout{}), length)).Append(Frames(AdtsLayout{}, 3));
    return b;
}

ByteVec SecondHeaderBad() {
    AdtsLayout layout;
    AdtsLayout bad = layout;
    bad.profile = 3;
    Bytes b;
    // The first header is valid, so this input gets past it and is refused on the second.
    b.Append(AdtsFrame(layout)).Append(Frames(bad, 4));
    return b;
}

// Each case name becomes part of a test name, so it must be unique and hold only letters, digits
// or underscores. SingleFrame is well formed but has no second header to confirm it, and lengths 0
// and 6 are shorter than the 7-byte header itself.
INSTANTIATE_TEST_SUITE_P(
    Cases, AacBadInput,
    ::testing::Values(
        BadAac{"SevenBytes", Prefix(AdtsFrame(AdtsLayout{}), 7)},
        BadAac{"LayerOne", WithLayout([](AdtsLayout& s) { s.layer = 1; })},
        BadAac{"ProfileSsr", WithLayout([](AdtsLayout& s) { s.profile = 2; })},
        BadAac{"SecondHeaderProfile", SecondHeaderBad()},
        BadAac{"SampleRateIndex13", WithLayout([](AdtsLayout& s) { s.sampleRateIndex = 13; })},
        BadAac{"SingleFrame", WithLayout([](AdtsLayout&) {}, 1)},
        BadAac{"FrameLengthZero", FirstLength(0)},
        BadAac{"FrameLengthSix", FirstLength(6)},
        BadAac{"HeaderCut", Bytes().Append(AdtsFrame(AdtsLayout{})).Append(ByteVec{0xFF, 0xF1, 0x50})},
        BadAac{"Text", Bytes().Text("this is not an ADTS stream at all")}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(AacParser, ZeroLengthFrameInTheWalkEndsIt) {
    // A frame length of 0 cannot step anywhere; the walk stops instead of
    // reading the same header again.
    AdtsLayout layout;
    AdtsLayout empty = layout;
    empty.length = 7;
    Bytes file;
    file.Append(Frames(layout, 3));
    file.Append(WithLengthField(AdtsFrame(empty), 0)).Append(Frames(layout, 3));
    auto l = zantest::Load<AacParser>(file);
    ASSERT_TRUE(l.ok());
    // Three frames less the first; neither the zero-length frame nor the good ones behind it add
    // to the count.
    EXPECT_EQ(l->BlockCount(), 2u);
}

// The frames of ffmpeg's ADTS files (ffprobe -count_packets: 131 and 142);
// the first frame's block is not counted.
TEST(AacParser, BlocksOfRealFilesAreCountedAfterTheFirst) {
    for (const auto& [file, packets] : {std::pair{"adts_aac_lc_44k_mono.aac", 131u}, std::pair{"adts_aac_lc_48k_mono.aac", 142u}}) {
        auto l = zantest::LoadFile<AacParser>(zantest::MediaFile(file));
        ASSERT_TRUE(l.ok()) << file;
        EXPECT_EQ(l->BlockCount(), packets - 1) << file;
    }
}

TEST(AacParser, WalkReadsOneSmallReadPerFrameAtMost) {
    AdtsLayout layout;
    layout.length = 400;
    auto l = zantest::LoadWritten<AacParser>(Frames(layout, 5000), "walk.aac");  // 2 MB
    ASSERT_TRUE(l.ok());
    EXPECT_EQ(l->BlockCount(), 4999u);
    // The limit equals the frame count and covers the whole load, so a second system read per
    // frame would break it.
    EXPECT_LE(l.SystemReads(), 5000u);
}

}  // namespace
}  // namespace zan::audiotest
