/*
 * Builds AMR files in memory, loads them through AmrParser and checks duration, bit rate, codec
 * name and stream records against fixed numbers. AmrFile writes the magic line, an optional
 * channel description and a run of equal frames; zantest::Load returns the parser together with
 * its load result. The size tables and the ModeCase rows tie the speech frame types of both bands
 * to their rates. Further tests load inputs without a usable frame, and one loads a recorded file
 * from disk.
 */
#include <gtest/gtest.h>

#include "common/Harness.h"
#include "unit/audio/AudioTestSupport.h"
#include "core/AttributeKeys.h"
#include "parsers/audio/AmrParser.h"

namespace zan::audiotest {
namespace {

// Storage-format frame sizes (header byte included) by frame type.
constexpr uint32_t kNarrowFrameBytes[8] = {13, 14, 16, 18, 20, 21, 27, 32};
// Indexed by the frame type itself, so 0 to 8 are valid here and 0 to 7 in the narrow table. The
// entries must stay in type order, because AmrModes takes both the file layout and the expected
// duration from them.
constexpr uint32_t kWideFrameBytes[9] = {18, 24, 33, 37, 41, 47, 51, 59, 61};

// A file of `frames` frames of one type after the magic line; the frame
// header byte is (type << 3) with the quality bit set.
ByteVec AmrFile(std::string_view magic, uint32_t frameType, uint32_t frameBytes, size_t frames,
                std::optional<uint32_t> channelDescription = std::nullopt) {
    // frameBytes counts the header byte, so the filler is one byte shorter: 13 gives the header
    // and 12 bytes of 0x5A. With 1 a frame is the header alone; 0 is not allowed, as the unsigned
    // subtraction would wrap.
    Bytes b;
    b.Text(magic);
    if (channelDescription) b.BE32(*channelDescription);
    for (size_t i = 0; i < frames; ++i) b.U8((frameType << 3) | 0x04).Fill(frameBytes - 1, 0x5A);
    return b;
}

// The duration is computed in double precision and truncated; where the
// exact quotient is a whole number of milliseconds the double lands just
// below it, and every build must agree on the lower value (extended x87
// intermediates gave one more).
TEST(AmrParser, DurationTruncatesTheDoubleResultOnEveryBuild) {
    struct Case {
        size_t frames;
        uint32_t durationMs;
    };
    // AMR-WB 6.60 kbit/s, 18-byte frames: 9 + 100 * 18 = 1809 bytes, and
    // 1809 / 900 * 1000 is 2010 exactly but 2009.99... in double.
    for (const Case c : {Case{100, 2009}, Case{101, 2029}, Case{150, 3010}}) {
        // 101 frames give 9 + 1818 = 1827 bytes, exactly 2030 ms, and again come out one lower.
        // 150 frames give 2709 bytes and the full 3010, so taking one off across the board would
        // fail here.
        auto l = zantest::Load<AmrParser>(AmrFile("#!AMR-WB\n", 0, 18, c.frames));
        ASSERT_TRUE(l.ok());
        EXPECT_EQ(l.Duration(), c.durationMs) << c.frames << " frames";
        EXPECT_EQ(l.U32(KeyAudioBitRate), 6600u);
    }
}

TEST(AmrParser, NarrowBandDurationFromFileSize) {
    // 6-byte magic + 1000 frames of 32 bytes = 32006 bytes at 12.2 kbit/s.
    auto l = zantest::Load<AmrParser>(AmrFile("#!AMR\n", 7, 32, 1000));
    ASSERT_TRUE(l.ok());
    // 32006 / (32 * 50) * 1000 is 20003.75 and the fraction is dropped, not rounded. The 3.75 ms
    // beyond 20 s come from the 6 magic bytes.
    EXPECT_EQ(l.Duration(), 20003u);
    EXPECT_EQ(l.U32(KeyAudioBitRate), 12200u);
    EXPECT_EQ(l.U32(KeyMediaType), 11u);
    const ZanStreamInfo info = l.Stream(0);
    const ZanStreamFormat format = l.Format(0);
    EXPECT_EQ(zantest::CodecName(info), "AMR");
    EXPECT_EQ(info.format.audio.samplesPerSec, 8000u);
    EXPECT_EQ(info.format.audio.channels, 1);
    // 12200 / 8 = 1525. The block alignment below is 0 because 1 bit times 1 channel, divided by
    // 8, rounds down.
    EXPECT_EQ(info.format.audio.avgBytesPerSec, 1525u);
    EXPECT_EQ(info.format.audio.bitsPerSample, 1);
    EXPECT_EQ(info.format.audio.blockAlign, 0);
    EXPECT_EQ(format.codecId, 0x10001Cu);
    EXPECT_EQ(format.format.audio.bitRate, 12200u);
    // The rate is reported in the ZanStreamFormat record; the same field of ZanStreamInfo stays 0.
    EXPECT_EQ(info.format.audio.bitRate, 0u);
}

struct ModeCase {
    bool wideBand;
    uint32_t frameType;
    uint32_t bitRate;
};

class AmrModes : public ::testing::TestWithParam<ModeCase> {};

TEST_P(AmrModes, EveryModeOfBothBands) {
    const ModeCase& c = GetParam();
    const uint32_t frameBytes = c.wideBand ? kWideFrameBytes[c.frameType] : kNarrowFrameBytes[c.frameType];
    const std::string_view magic = c.wideBand ? "#!AMR-WB\n" : "#!AMR\n";
    const ByteVec file = AmrFile(magic, c.frameType, frameBytes, 150);  // 3 s
    auto l = zantest::Load<AmrParser>(file);
    ASSERT_TRUE(l.ok());
    EXPECT_EQ(l.U32(KeyAudioBitRate), c.bitRate);
    EXPECT_EQ(zantest::CodecName(l.Stream(0)), c.wideBand ? "AMR-WB" : "AMR");
    EXPECT_EQ(l.Format(0).codecId, 0x10001Cu);
    EXPECT_EQ(l.Stream(0).format.audio.samplesPerSec, c.wideBand ? 16000u : 8000u);
    // Integer division drops the remainder: 4750 / 8 is 593, not 593.75.
    EXPECT_EQ(l.Stream(0).format.audio.avgBytesPerSec, c.bitRate / 8);
    // A frame lasts 20 ms, hence 50 a second. Keep the division before the factor 1000: regrouping
    // can move a double across a whole millisecond and change the truncated value.
    EXPECT_EQ(l.Duration(), static_cast<uint32_t>(file.size() / (frameBytes * 50.0) * 1000.0));
    // The magic line is counted, so the estimate is a little long.
    EXPECT_NEAR(l.Duration(), 3000.0, 3000.0 * 0.01);
}

INSTANTIATE_TEST_SUITE_P(
    Table, AmrModes,
    ::testing::Values(ModeCase{false, 0, 4750}, ModeCase{false, 1, 5150}, ModeCase{false, 2, 5900},
                      ModeCase{false, 3, 6700}, ModeCase{false, 4, 7400}, ModeCase{false, 5, 7950},
                      ModeCase{false, 6, 10200}, ModeCase{false, 7, 12200}, ModeCase{true, 0, 6600},
                      ModeCase{true, 1, 8850}, ModeCase{true, 2, 12650}, ModeCase{true, 3, 14250},
                      ModeCase{true, 4, 15850}, ModeCase{true, 5, 18250}, ModeCase{true, 6, 19850},
                      ModeCase{true, 7, 23050}, ModeCase{true, 8, 23850}),
    [](const auto& info) {
        // gtest needs unique test names. The type alone would repeat between the bands, so the
        // names run Narrow0 to Narrow7 and Wide0 to Wide8.
        return std::string(info.param.wideBand ? "Wide" : "Narrow") + std::to_string(info.param.frameType);
    });

TEST(AmrParser, WideBandIsNotTakenForNarrowBand) {
    // Both magic lines start with the same five characters, so the band depends on what follows
    // them. Type 2 exposes a mix-up: 12650 in wide band, 5900 in narrow band.
    auto l = zantest::Load<AmrParser>(AmrFile("#!AMR-WB\n", 2, 33, 50));
    ASSERT_TRUE(l.ok());
    EXPECT_EQ(l.Stream(0).format.audio.samplesPerSec, 16000u);
    EXPECT_EQ(l.U32(KeyAudioBitRate), 12650u);
    EXPECT_EQ(zantest::CodecName(l.Stream(0)), "AMR-WB");
}

TEST(AmrParser, MultichannelDescriptionGivesChannels) {
    auto l = zantest::Load<AmrParser>(AmrFile("#!AMR_MC1.0\n", 7, 32, 50, 0x00000002));
    ASSERT_TRUE(l.ok());
    EXPECT_EQ(l.Stream(0).format.audio.channels, 2);
    EXPECT_EQ(l.Stream(0).format.audio.blockAlign, 0);  // 1 bit x 2 channels / 8

    // The last hex digit of the description gives the 6 channels; the bits above it are all set
    // and must not count.
    auto wide = zantest::Load<AmrParser>(AmrFile("#!AMR-WB_MC1.0\n", 8, 61, 50, 0xFFFFFFF6));
    ASSERT_TRUE(wide.ok());
    EXPECT_EQ(wide.Stream(0).format.audio.channels, 6);
    EXPECT_EQ(wide.Stream(0).format.audio.bitsPerSample, 1);
    EXPECT_EQ(zantest::CodecName(wide.Stream(0)), "AMR-WB");
}

TEST(AmrParser, NoDataFirstFrameLoadsWithoutAStream) {
    for (const auto& [magic, frameType] : {std::pair{"#!AMR\n", 15u}, std::pair{"#!AMR\n", 8u},
                                           std::pair{"#!AMR-WB\n", 9u}}) {
        // These types lie outside the size table of their band, so a frame is a lone header byte.
        // Loading succeeds without a stream record: index 0 then answers ZAN_E_POINTER, while
        // index 1 is out of range.
        auto l = zantest::Load<AmrParser>(AmrFile(magic, frameType, 1, 40));
        ASSERT_TRUE(l.ok()) << magic << frameType;
        // Starts at 9 so that the 0 expected below must have been written by the call.
        uint32_t count = 9;
        l->GetStreamCount(&count);
        EXPECT_EQ(count, 0u);
        EXPECT_EQ(l->GetFormatCount(), 0u);
        ZanStreamInfo info{};
        ZanStreamFormat format{};
        EXPECT_EQ(l->GetStreamInfo(0, &info), ZAN_E_POINTER);
        EXPECT_EQ(l->GetStreamFormat(0, &format), ZAN_E_POINTER);
        EXPECT_EQ(l->GetStreamInfo(1, &info), ZAN_E_INVALIDARG);
        EXPECT_EQ(l.U32(KeyMediaType), 0u);
        EXPECT_FALSE(l.Has(KeyAudioBitRate));
    }
}

TEST(AmrParser, SingleRecordSlots) {
    auto l = zantest::Load<AmrParser>(AmrFile("#!AMR\n", 0, 13, 10));
    ASSERT_TRUE(l.ok());
    uint32_t count = 0;
    l->GetStreamCount(&count);
    EXPECT_EQ(count, 1u);
    EXPECT_EQ(l->GetFormatCount(), 1u);
    ZanStreamInfo info{};
    EXPECT_EQ(l->GetStreamInfo(0, &info), ZAN_OK);
    EXPECT_EQ(l->GetStreamInfo(1, &info), ZAN_E_INVALIDARG);
    EXPECT_EQ(l->GetStreamInfo(0, nullptr), ZAN_E_INVALIDARG);
}

TEST(AmrParser, ConstructorAttributes) {
    MemorySource memory(ByteVec{});
    SourceHandle handle(&memory);
    // No load runs here, so the attributes checked come from construction alone. Memory, handle
    // and parser are declared in this order because each is given the address of the one before
    // it.
    AmrParser parser(&handle);
    EXPECT_EQ(zantest::AttrU32(parser, KeySeekable), 1u);
    EXPECT_EQ(zantest::AttrU32(parser, KeyMediaType), 0u);
    ZanStreamInfo info{};
    EXPECT_EQ(parser.GetStreamInfo(0, &info), ZAN_E_POINTER);
}

TEST(AmrParser, BadInput) {
    const ByteVec cases[] = {
        Bytes().Text("#!AMR\n").Fill(8),                 // 14 bytes
        Bytes().Text("#!AMX\n").Fill(100),               // no magic
        Bytes().Text("#!AMR-WB_MC1.0\n"),                // magic only: no frame
        Bytes().Text("#!AMR-WB_MC1.0\n").BE32(1),        // channel description, no frame
        ByteVec{},
    };
    for (const ByteVec& bytes : cases) {
        auto l = zantest::Load<AmrParser>(bytes);
        // The size names the failing case, since the five inputs differ in length: 14, 106, 15, 19
        // and 0 bytes.
        EXPECT_EQ(l.result, ZAN_E_FAIL) << bytes.size();
        EXPECT_EQ(l->GetFormatCount(), 0u);
    }
}

TEST(AmrParser, RealNarrowBandFile) {
    // sox, 12.2 kbit/s mode, 100 frames (2.000 s by ffprobe's packet count).
    auto l = zantest::LoadFile<AmrParser>(zantest::MediaFile("amr_nb_mr122.amr"));
    ASSERT_TRUE(l.ok());
    // (6 + 100 * 32) / 1600 * 1000 = 2003.75, truncated.
    EXPECT_EQ(l.Duration(), 2003u);
    EXPECT_NEAR(l.Duration(), 2000.0, 20.0);
    EXPECT_EQ(l.Stream(0).format.audio.samplesPerSec, 8000u);
    EXPECT_EQ(l.Stream(0).format.audio.channels, 1);
    EXPECT_EQ(l.U32(KeyAudioBitRate), 12200u);
    EXPECT_EQ(zantest::CodecName(l.Stream(0)), "AMR");
}

}  // namespace
}  // namespace zan::audiotest
