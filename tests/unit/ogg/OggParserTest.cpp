// Ogg parser over fixtures built page by page: Vorbis, OGM and DirectShow
// stream headers, Theora, Opus, the media type decision, durations from
// granule positions, and damaged or hostile files.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <fstream>

#include "common/Harness.h"
#include "unit/ogg/OggTestSupport.h"
#include "io/CodecIds.h"
#include "io/CodecTables.h"
#include "io/FileSource.h"
#include "io/Readers.h"
#include "parsers/ogg/OggHeaders.h"
#include "parsers/ogg/OggParser.h"
#include "parsers/ogg/OggTime.h"

namespace zan {
namespace {

using namespace zan::oggtest;

// Identification, comment and one data page ending at `granule`.
Bytes VorbisFile(const VorbisFields& f, int64_t granule) {
    // The header pages carry granule 0, so the duration a test sees comes from the last page. When
    // that page is cut away, as in CutInsideTheLastPageKeepsWhatCameBefore, the duration falls to
    // 0.
    return Join({Page(1, 0, 0, kFirst, {VorbisIdentification(f)}), Page(1, 1, 0, 0, {VorbisComment()}),
                 Page(1, 2, granule, kLast, {DataPacket()})});
}

// A stream of one identification packet and a data page at `granule`.
Bytes OneHeaderStream(uint32_t serial, const Bytes& header, int64_t granule) {
    // There is no comment packet between the two pages. Tests that load such a file therefore also
    // show that the identification packet alone is enough to describe a stream.
    return Join({Page(serial, 0, 0, kFirst, {header}), Page(serial, 1, granule, kLast, {DataPacket()})});
}

// ---- Vorbis ---------------------------------------------------------------------

TEST(OggVorbis, OneAudioStreamWithNominalBitRateAndDuration) {
    // 441000 samples at 44100 Hz are 10 s, so 10000 ms. The nominal 128000 bits per second divided
    // by 8 give the 16000 bytes per second expected in both the stream and the format record.
    const auto ogg = zantest::Load<OggParser>(VorbisFile({2, 44100, 128000}, 441000));
    ASSERT_EQ(ogg.result, ZAN_OK);
    EXPECT_EQ(ogg.U32(KeyMediaType), MediaOggAudio);
    EXPECT_EQ(ogg.U32(KeySeekable), 1u);
    EXPECT_EQ(ogg.U32(KeyAudioBitRate), 128000u);
    EXPECT_EQ(ogg.Duration(), 10000u);
    EXPECT_FALSE(ogg.U32(KeyDuration)) << "key 100 is not set by this parser";
    ASSERT_EQ(ogg.StreamCount(), 1u);
    const ZanStreamInfo info = ogg.Stream(0);
    EXPECT_EQ(info.kind, uint32_t{ZAN_STREAM_AUDIO});
    EXPECT_EQ(zantest::CodecName(info), "Vorbis");
    EXPECT_EQ(info.format.audio.channels, 2);
    EXPECT_EQ(info.format.audio.samplesPerSec, 44100u);
    EXPECT_EQ(info.format.audio.avgBytesPerSec, 16000u);
    const ZanStreamFormat format = ogg.Format(0);
    EXPECT_EQ(format.codecId, kCodecVorbis);
    EXPECT_EQ(format.format.audio.bitRate, 128000u);
    EXPECT_EQ(format.format.audio.avgBytesPerSec, 16000u);
}

struct BitRateCase {
    int32_t nominal;
    // The rate in bits per second after the parser has dropped values below 1. The byte rate is
    // checked as this divided by 8, so 96000 must show up as 12000.
    uint32_t expected;
};

class OggVorbisBitRate : public ::testing::TestWithParam<BitRateCase> {};

// An encoder that gives no nominal rate writes 0 or -1; neither may show
// up as a huge unsigned rate.
TEST_P(OggVorbisBitRate, NoneBelowOne) {
    const auto ogg = zantest::Load<OggParser>(VorbisFile({1, 22050, GetParam().nominal}, 22050));
    ASSERT_EQ(ogg.result, ZAN_OK);
    EXPECT_EQ(ogg.U32(KeyAudioBitRate), GetParam().expected);
    EXPECT_EQ(ogg.Format(0).format.audio.bitRate, GetParam().expected);
    // The byte rate must come from the corrected bit rate. Taken from the raw field, -1 would turn
    // into a value in the hundreds of millions.
    EXPECT_EQ(ogg.Stream(0).format.audio.avgBytesPerSec, GetParam().expected / 8);
}

// 0 and -1 are the usual ways to say "not given". INT32_MIN is the lowest value the field can hold
// and would read as 2147483648 if it were taken as unsigned.
INSTANTIATE_TEST_SUITE_P(Nominal, OggVorbisBitRate,
                         ::testing::Values(BitRateCase{96000, 96000}, BitRateCase{0, 0}, BitRateCase{-1, 0},
                                           BitRateCase{INT32_MIN, 0}));

TEST(OggVorbis, HeaderThatLibvorbisRejectsContributesNothing) {
    // A rate of 0 fails libvorbis's identification checks.
    EXPECT_LT(static_cast<int32_t>(zantest::Load<OggParser>(VorbisFile({2, 0, 128000}, 1000)).result), 0);
    // So does a missing beginning-of-stream flag.
    const Bytes noBos = Join({Page(1, 0, 0, 0, {VorbisIdentification()}), Page(1, 1, 1000, 0, {DataPacket()})});
    // The packet here is valid and just the page flag differs from a good file. Both checks look
    // at the sign of the result and do not pin a particular failure code.
    EXPECT_LT(static_cast<int32_t>(zantest::Load<OggParser>(noBos).result), 0);
}

// ---- granule positions ----------------------------------------------------------

struct GranuleCase {
    // Ends up in the test's name through the lambda below. gtest needs these names unique within
    // the suite and free of spaces and punctuation.
    const char* name;
    int64_t last;       // granule position of the last page
    uint32_t expected;  // ms; an earlier page ends at 1 s
};

class OggGranule : public ::testing::TestWithParam<GranuleCase> {};

// The middle page always stands at 44100 samples, 1 s, so a last page without a usable position
// has a value to fall back on. The result is the largest time found, not the time of the last
// page.
TEST_P(OggGranule, LargestTimeOfTheTail) {
    const Bytes file = Join({Page(1, 0, 0, kFirst, {VorbisIdentification({1, 44100, 64000})}),
                             Page(1, 1, 44100, 0, {DataPacket()}),
                             Page(1, 2, GetParam().last, kLast, {DataPacket()})});
    // Examples at 44100 Hz: 88200 gives 2000 ms, 66150 gives 1500 ms, and -1 or -7 leaves the 1000
    // ms of the page before. INT64_MAX must stick at UINT32_MAX and not wrap to a small number.
    const auto ogg = zantest::Load<OggParser>(file);
    ASSERT_EQ(ogg.result, ZAN_OK);
    EXPECT_EQ(ogg.Duration(), GetParam().expected);
}

INSTANTIATE_TEST_SUITE_P(
    Positions, OggGranule,
    ::testing::Values(GranuleCase{"later", 88200, 2000},
                      // -1: no packet ends on the page.
                      GranuleCase{"none", -1, 1000}, GranuleCase{"negative", -7, 1000},
                      // Rounded to the nearest 100 ns, then cut to ms.
                      GranuleCase{"rounding", 44100 + 22050, 1500},
                      // Far beyond any real file: the time sticks at the limit.
                      GranuleCase{"largest", INT64_MAX, UINT32_MAX}),
    [](const auto& info) { return std::string(info.param.name); });

// The function multiplies the first two arguments and divides by the third. These cases pin its
// edges: an exact half goes down, a result that does not fit sticks at UINT64_MAX, and a divisor
// of 0 gives 0.
TEST(OggTime, MulDivRoundIsExactPast64Bits) {
    using ogg::MulDivRound;
    // The form used for time: samples times 10000000 divided by the rate gives units of 100 ns.
    // Here 441000 samples at 44100 Hz are 100000000 units, 10 s.
    EXPECT_EQ(MulDivRound(441000, 10000000, 44100), 100000000u);
    EXPECT_EQ(MulDivRound(1, 10000000, 3), 3333333u);   // remainder 1 of 3: down
    EXPECT_EQ(MulDivRound(2, 10000000, 3), 6666667u);   // remainder 2 of 3: up
    EXPECT_EQ(MulDivRound(1, 1, 2), 0u);                // exactly half: down
    // The product is far above 64 bits although the quotient fits again. A plain 64-bit
    // multiplication would lose the high bits before the division.
    EXPECT_EQ(MulDivRound(uint64_t{1} << 62, 10000000, 10000000), uint64_t{1} << 62);
    // UINT64_MAX is divisible by 3, so the result is exact: a third of it, 6148914691236517205,
    // times 2.
    EXPECT_EQ(MulDivRound(UINT64_MAX, 2, 3), 12297829382473034410u);
    // Twice UINT64_MAX does not fit in the result type, so the result is held at the limit.
    EXPECT_EQ(MulDivRound(UINT64_MAX, 2, 1), UINT64_MAX);
    EXPECT_EQ(MulDivRound(5, 5, 0), 0u);
}

// ---- OGM stream headers -----------------------------------------------------------

TEST(OggOgm, VideoAndAudioStreamsGiveOggVideo) {
    OgmFields video;  // DIVX 320x240, 25 frames per second
    // Stream 1 ends at granule 200, 8 s at 25 frames per second, after an earlier page at 250, 10
    // s. The audio's 441000 samples are 10 s too. Taking the position of the file's last page
    // would give 8000 ms, not 10000.
    const Bytes file = Join({Page(1, 0, 0, kFirst, {OgmPacket(video)}),
                             Page(2, 0, 0, kFirst, {OgmPacket(OgmAudio("0055", 2, 44100, 16000))}),
                             Page(1, 1, 250, 0, {DataPacket()}), Page(2, 1, 441000, kLast, {DataPacket()}),
                             Page(1, 2, 200, kLast, {DataPacket()})});
    const auto ogg = zantest::Load<OggParser>(file);
    ASSERT_EQ(ogg.result, ZAN_OK);
    EXPECT_EQ(ogg.U32(KeyMediaType), MediaOggVideo);
    EXPECT_EQ(ogg.U16(KeyWidth), 320);
    EXPECT_EQ(ogg.U16(KeyHeight), 240);
    EXPECT_EQ(ogg.Duration(), 10000u) << "the audio's 10 s beat the video's 250 frames";
    ASSERT_EQ(ogg.StreamCount(), 2u);

    // Records are numbered by the order of the streams' first pages, so index 0 is the video here.
    const ZanStreamInfo v = ogg.Stream(0);
    EXPECT_EQ(v.kind, uint32_t{ZAN_STREAM_VIDEO});
    // The expected name is looked up in the shared codec table and not spelled out. What is pinned
    // is that the parser asks for the same little-endian four-character code, so a changed table
    // entry does not break the test.
    EXPECT_EQ(zantest::CodecName(v), zantest::Utf8(FourccName(FourCCLE("DIVX"))));
    EXPECT_EQ(v.format.video.width, 320u);
    EXPECT_EQ(v.format.video.height, 240u);
    EXPECT_DOUBLE_EQ(v.format.video.frameRate, 25.0);
    EXPECT_EQ(ogg.Format(0).codecId, FourccCodecId(FourCCLE("DIVX")));

    // The subtype text "0055" is read as hexadecimal digits and becomes tag 0x55. The 16000 bytes
    // per second of the header times 8 give the 128000 expected as bit rate.
    const ZanStreamInfo a = ogg.Stream(1);
    EXPECT_EQ(a.kind, uint32_t{ZAN_STREAM_AUDIO});
    EXPECT_EQ(a.format.audio.formatTag, 0x55);
    EXPECT_EQ(zantest::CodecName(a), zantest::Utf8(WaveTagName(0x55)));
    EXPECT_EQ(a.format.audio.channels, 2);
    EXPECT_EQ(a.format.audio.samplesPerSec, 44100u);
    EXPECT_EQ(ogg.Format(1).codecId, WaveTagCodecId(0x55));
    EXPECT_EQ(ogg.Format(1).format.audio.bitRate, 128000u);
    EXPECT_EQ(ogg.U32(KeyAudioBitRate), 128000u);
}

// With a byte rate of 0 the bit rate is worked out as bits per sample times channels times sample
// rate: 16 * 2 * 8000 = 256000. The 8000 samples at 8000 Hz are 1 s.
TEST(OggOgm, AudioBitRateFromTheSampleFormatWhenNoByteRate) {
    const auto ogg = zantest::Load<OggParser>(OneHeaderStream(1, OgmPacket(OgmAudio("0001", 2, 8000, 0, 16)), 8000));
    ASSERT_EQ(ogg.result, ZAN_OK);
    EXPECT_EQ(ogg.U32(KeyMediaType), MediaOggAudio);
    EXPECT_EQ(ogg.Format(0).format.audio.bitRate, 16u * 2 * 8000);
    EXPECT_EQ(ogg.Duration(), 1000u);
}

struct FrameRateCase {
    // Length of one unit in steps of 100 ns: 400000 is 40 ms.
    int64_t timeUnit;
    int64_t samplesPerUnit;
    double fps;
    // The duration is cut to whole milliseconds. 100 frames of 333667 units at 10 samples per unit
    // take 333.667 ms and are expected as 333.
    uint32_t ms;  // of a last page at granule 100
};

class OggOgmFrameRate : public ::testing::TestWithParam<FrameRateCase> {};

// The frame rate and the duration both count samples per unit; a divisor
// of 0 or below gives neither.
TEST_P(OggOgmFrameRate, FromTimeUnitAndSamplesPerUnit) {
    // The other fields keep the fixture's defaults, a video stream, so the two values under test
    // are the sole difference between the cases.
    OgmFields f;
    f.timeUnit = GetParam().timeUnit;
    f.samplesPerUnit = GetParam().samplesPerUnit;
    const auto ogg = zantest::Load<OggParser>(OneHeaderStream(1, OgmPacket(f), 100));
    ASSERT_EQ(ogg.result, ZAN_OK);
    EXPECT_DOUBLE_EQ(ogg.Stream(0).format.video.frameRate, GetParam().fps);
    EXPECT_EQ(ogg.Duration(), GetParam().ms);
}

// The two results divide by different fields. The rate is 10000000 * samplesPerUnit / timeUnit,
// the duration granule * timeUnit / samplesPerUnit in 100 ns units. For 400000 and 2 that is 50
// frames per second and 2000 ms for 100 frames. With -1 samples per unit the rate keeps its sign
// while the duration is 0, so the rows check each field separately.
INSTANTIATE_TEST_SUITE_P(Units, OggOgmFrameRate,
                         ::testing::Values(FrameRateCase{400000, 1, 25.0, 4000},
                                           FrameRateCase{400000, 2, 50.0, 2000},
                                           FrameRateCase{333667, 10, 1e8 / 333667, 333},
                                           FrameRateCase{0, 1, 0.0, 0}, FrameRateCase{-400000, 1, 0.0, 0},
                                           FrameRateCase{400000, 0, 0.0, 0},
                                           FrameRateCase{400000, -1, -25.0, 0}));

struct HeaderCase {
    const char* name;
    Bytes packet;
    // One expectation for two paths: the whole parser and the packet decoder called directly must
    // agree.
    bool accepted;
};

class OggIdentification : public ::testing::TestWithParam<HeaderCase> {};

TEST_P(OggIdentification, DecodedOnlyWhenThePacketHoldsIt) {
    // The rejected packet is the file's one stream, so when it cannot be decoded nothing is left
    // and the whole load fails.
    const auto ogg = zantest::Load<OggParser>(OneHeaderStream(1, GetParam().packet, 10));
    EXPECT_EQ(ogg.ok(), GetParam().accepted);
    // Called without pages around it, the decoder has to rely on the length passed in. The
    // DirectShow packets go through this same function as the OGM ones.
    EXPECT_EQ(ogg::ParseOgmPacket(GetParam().packet.data(), GetParam().packet.size()).has_value(),
              GetParam().accepted);
}

// Changes just the size the header claims for itself. The cases set that claim against the bytes
// the packet really holds, up to 0xFFFFFFFF.
OgmFields OgmSize(uint32_t size) {
    OgmFields f;
    f.size = size;
    return f;
}

// The rows sit on both sides of each limit. A declared size of 52 is accepted and 51 is not; 56
// fits the packet and 57 reaches past it. A DirectShow video header of 183 bytes and an audio one
// of 141 are too short. Extra data must be present in full, so 12 declared bytes with 11 held
// fail, and a negative length is refused before it can be taken for a huge one.
INSTANTIATE_TEST_SUITE_P(
    Sizes, OggIdentification,
    ::testing::Values(HeaderCase{"ogm56", OgmPacket(OgmSize(56)), true},
                      HeaderCase{"ogm52", OgmPacket(OgmSize(52)), true},
                      HeaderCase{"ogm51", OgmPacket(OgmSize(51)), false},
                      HeaderCase{"ogmPastPacket", OgmPacket(OgmSize(57)), false},
                      HeaderCase{"ogmHuge", OgmPacket(OgmSize(0xFFFFFFFF)), false},
                      HeaderCase{"ogmCutBeforeSizeWord", Cut(OgmPacket(OgmSize(52)), 56), false},
                      HeaderCase{"dshowVideo", DirectShowVideo(400000, 64, 48), true},
                      HeaderCase{"dshowVideoCut", Cut(DirectShowVideo(400000, 64, 48), 183), false},
                      HeaderCase{"dshowAudio", DirectShowAudio(0x55, 2, 44100, 16000, 0, 0), true},
                      HeaderCase{"dshowAudioExtra", DirectShowAudio(0x55, 2, 44100, 16000, 12, 12), true},
                      HeaderCase{"dshowAudioExtraCut", DirectShowAudio(0x55, 2, 44100, 16000, 12, 11), false},
                      HeaderCase{"dshowAudioNegativeExtra", DirectShowAudio(0x55, 2, 44100, 16000, -2, 0), false},
                      HeaderCase{"dshowAudioCut", Cut(DirectShowAudio(0x55, 2, 44100, 16000, 0, 0), 141), false},
                      HeaderCase{"dshowOtherFormat", DirectShowPrefix(0x12345678).Zeros(80), false}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(OggDirectShow, VideoHeader) {
    // 300 frames of 333667 units of 100 ns are 10010.01 ms, cut to 10010. The rate is 10000000 /
    // 333667, close to 29.97, hence the tolerance in its check.
    const auto ogg = zantest::Load<OggParser>(OneHeaderStream(1, DirectShowVideo(333667, 64, 48), 300));
    ASSERT_EQ(ogg.result, ZAN_OK);
    EXPECT_EQ(ogg.U32(KeyMediaType), MediaOggVideo);
    const ZanStreamInfo v = ogg.Stream(0);
    EXPECT_EQ(zantest::CodecName(v), zantest::Utf8(FourccName(FourCCLE("XVID"))));
    EXPECT_EQ(v.format.video.width, 64u);
    EXPECT_EQ(v.format.video.height, 48u);
    EXPECT_NEAR(v.format.video.frameRate, 29.97, 0.001);
    EXPECT_EQ(ogg.Duration(), 10010u);  // 300 frames of 33.3667 ms
}

TEST(OggDirectShow, AudioHeaderKeepsAnExtensibleTag) {
    // 0xFFFE is the extensible wave format, whose real format sits in the 22 extra bytes. Both
    // records must keep the tag as it was read and not one taken from those bytes. 96000 samples
    // at 48000 Hz are 2 s.
    const auto ogg =
        zantest::Load<OggParser>(OneHeaderStream(1, DirectShowAudio(0xFFFE, 2, 48000, 192000, 22, 22), 96000));
    ASSERT_EQ(ogg.result, ZAN_OK);
    EXPECT_EQ(ogg.U32(KeyMediaType), MediaOggAudio);
    EXPECT_EQ(ogg.Stream(0).format.audio.formatTag, 0xFFFE);
    EXPECT_EQ(ogg.Format(0).format.audio.formatTag, 0xFFFE);
    EXPECT_EQ(ogg.Stream(0).format.audio.samplesPerSec, 48000u);
    EXPECT_EQ(ogg.Format(0).format.audio.bitRate, 192000u * 8);
    EXPECT_EQ(ogg.Duration(), 2000u);
}

// The digits are hexadecimal, highest first, in either case. A bad character still takes up its
// place: "0x1z" counts as 0, 0, 1, 0 and gives 0x0010, not 0x01.
TEST(OggHeaders, AudioSubtypeDigits) {
    const uint8_t a[4] = {'0', '0', '5', '5'}, b[4] = {'F', 'f', 'f', 'E'}, c[4] = {'0', 'x', '1', 'z'};
    EXPECT_EQ(ogg::OgmAudioFormatTag(a), 0x55);
    EXPECT_EQ(ogg::OgmAudioFormatTag(b), 0xFFFE);
    EXPECT_EQ(ogg::OgmAudioFormatTag(c), 0x0010) << "a character that is not a digit adds 0";
}

// ---- Theora and the media type ----------------------------------------------------

struct TypeCase {
    const char* name;
    std::vector<Bytes> headers;  // one stream per header
    // When false, the load must fail and the two fields after it are not looked at; such rows fill
    // them with 0.
    bool loads;
    MediaTypeCode code;
    uint32_t streams;
};

class OggMediaType : public ::testing::TestWithParam<TypeCase> {};

// The beginning pages of the streams come first and the data pages after them, since Ogg wants the
// beginning pages of grouped streams together. The serials are 1 to n, and the first loop leaves
// serial at n + 1, the bound of the second.
TEST_P(OggMediaType, Decided) {
    Bytes file;
    uint32_t serial = 1;
    for (const Bytes& h : GetParam().headers) file.Append(Page(serial++, 0, 0, kFirst, {h}));
    for (uint32_t s = 1; s < serial; ++s) file.Append(Page(s, 1, 0, kLast, {DataPacket()}));
    const auto ogg = zantest::Load<OggParser>(file);
    ASSERT_EQ(ogg.ok(), GetParam().loads);
    if (!GetParam().loads) return;
    EXPECT_EQ(ogg.U32(KeyMediaType), GetParam().code);
    EXPECT_EQ(ogg.StreamCount(), GetParam().streams);
}

OgmFields OgmText() {
    OgmFields f;
    f.type = "text";
    return f;
}

// The rows pin the order of the decision. Theora alone or beside Vorbis or Opus gives the Theora
// type, but an OGM stream next to it, even an audio one, turns the file into Ogg video. Files with
// just audio are Ogg audio, however many streams they have. A text stream or a skeleton cannot
// carry a file by itself, so those loads fail.
INSTANTIATE_TEST_SUITE_P(
    Streams, OggMediaType,
    ::testing::Values(
        TypeCase{"theoraVorbis", {TheoraIdentification(), VorbisIdentification()}, true, MediaOggTheora, 2},
        TypeCase{"theoraOnly", {TheoraIdentification()}, true, MediaOggTheora, 1},
        TypeCase{"theoraOpus", {TheoraIdentification(), OpusHead(2, 312, 48000)}, true, MediaOggTheora, 2},
        TypeCase{"theoraOgmAudio", {TheoraIdentification(), OgmPacket(OgmAudio("0055", 2, 44100, 16000))}, true,
                 MediaOggVideo, 2},
        TypeCase{"ogmVideoVorbis", {OgmPacket(OgmFields{}), VorbisIdentification()}, true, MediaOggVideo, 2},
        TypeCase{"ogmVideoOnly", {OgmPacket(OgmFields{})}, true, MediaOggVideo, 1},
        TypeCase{"vorbisVorbis", {VorbisIdentification(), VorbisIdentification({1, 8000, 0})}, true,
                 MediaOggAudio, 2},
        TypeCase{"textOnly", {OgmPacket(OgmText())}, false, 0, 0},
        TypeCase{"skeletonOnly", {Bytes().Text("fishead").U8(0).LE16(3).LE16(0).Zeros(56)}, false, 0, 0}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(OggTheora, DurationFromFramesAtTheFrameRate) {
    // Granule shift 6: key frame 40 plus 9 frames after it is frame 49,
    // counted from 1 since version 3.2.1: 49 frames at 25/1.
    const int64_t granule = (int64_t{40} << 6) | 9;
    // 49 frames at 25 per second last 1.96 s. Counting from 0 would give 48 frames, 1920 ms.
    const auto ogg = zantest::Load<OggParser>(OneHeaderStream(1, TheoraIdentification(25, 1, 6), granule));
    ASSERT_EQ(ogg.result, ZAN_OK);
    EXPECT_EQ(ogg.Duration(), 1960u);
    // A numerator of 0 would make the frame time a division by zero. The stream is still accepted
    // and its duration is 0.
    const auto zeroRate = zantest::Load<OggParser>(OneHeaderStream(1, TheoraIdentification(0, 1, 6), granule));
    ASSERT_EQ(zeroRate.result, ZAN_OK);
    EXPECT_EQ(zeroRate.Duration(), 0u);
}

// The video record of a Theora stream: the picture region (not the coded
// frame of whole macroblocks), the frame rate and the nominal bit rate.
struct TheoraCase {
    const char* name;
    uint32_t num, den, width, height, bitRate;
    double frameRate;
};

class OggTheoraRecord : public ::testing::TestWithParam<TheoraCase> {};

TEST_P(OggTheoraRecord, FieldsOfTheIdentificationHeader) {
    const TheoraCase& c = GetParam();
    const auto ogg = zantest::Load<OggParser>(
        OneHeaderStream(1, TheoraIdentification(c.num, c.den, 6, c.width, c.height, c.bitRate), 64));
    ASSERT_EQ(ogg.result, ZAN_OK);
    ASSERT_EQ(ogg.StreamCount(), 1u);
    const ZanStreamInfo info = ogg.Stream(0);
    const ZanStreamFormat format = ogg.Format(0);
    EXPECT_EQ(info.kind, uint32_t{ZAN_STREAM_VIDEO});
    EXPECT_EQ(format.kind, uint32_t{ZAN_STREAM_VIDEO});
    EXPECT_EQ(zantest::CodecName(info), "Theora");
    EXPECT_EQ(format.codecId, kCodecTheora);
    // The stream record and the format record each hold a video description, and both have to
    // agree with the header.
    for (const ZanVideoFormat& v : {info.format.video, format.format.video}) {
        EXPECT_EQ(v.width, c.width);
        EXPECT_EQ(v.height, c.height);
        EXPECT_DOUBLE_EQ(v.frameRate, c.frameRate);
        EXPECT_EQ(v.bitRate, c.bitRate);
    }
    // These keys hold 16 bits while the records hold 32. A width of 0xFFFFFF must be held at 65535
    // here; plain truncation gives 65535 as well for that value, yet the records next to it must
    // still show 16777215.
    EXPECT_EQ(ogg.U16(KeyWidth), std::min<uint32_t>(c.width, UINT16_MAX));
    EXPECT_EQ(ogg.U16(KeyHeight), std::min<uint32_t>(c.height, UINT16_MAX));
    // The key has to be present even when the rate is 0: an absent value becomes -1 here and fails
    // against the expected 0.0.
    EXPECT_DOUBLE_EQ(ogg.Double(KeyFrameRate).value_or(-1), c.frameRate);
}

// The picture of 314 by 234 shows that the picture region is reported, as neither number is a
// multiple of 16 like a coded frame. A denominator of 0 must give a rate of 0.0 and not infinity.
// The last row fills the 24-bit size and bit rate fields and the 32-bit numerator.
INSTANTIATE_TEST_SUITE_P(
    Headers, OggTheoraRecord,
    ::testing::Values(TheoraCase{"pal", 25, 1, 320, 240, 0, 25.0},
                      TheoraCase{"ntscPictureInsideFrame", 30000, 1001, 314, 234, 500000, 30000.0 / 1001.0},
                      TheoraCase{"zeroDenominator", 25, 0, 320, 240, 0, 0.0},
                      TheoraCase{"largestFields", 0xFFFFFFFF, 1, 0xFFFFFF, 0xFFFFFF, 0xFFFFFF, 4294967295.0}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(OggTheora, ShortHeaderGivesNoRecord) {
    // Cut before the granule shift or before the bit rate: still Theora (the
    // code says so), but no header to describe the stream with.
    for (const size_t n : {41u, 39u, 30u, 20u, 7u, 5u}) {
        // The full header is 42 bytes, so 41 is one short. 7 bytes leave just the packet type and
        // the name, and 5 cut into the name itself, yet the stream still counts as Theora.
        const auto ogg = zantest::Load<OggParser>(OneHeaderStream(1, Cut(TheoraIdentification(), n), 64));
        ASSERT_EQ(ogg.result, ZAN_OK) << n;
        EXPECT_EQ(ogg.U32(KeyMediaType), MediaOggTheora) << n;
        EXPECT_EQ(ogg.StreamCount(), 0u) << n;
        // The keys must be absent and not 0, so that a reader can tell an unknown size from a
        // stated one.
        EXPECT_FALSE(ogg.U16(KeyWidth)) << n;
        EXPECT_FALSE(ogg.Double(KeyFrameRate)) << n;
    }
}

TEST(OggTheora, RecordsInStreamOrder) {
    // Vorbis first, then Theora: the records follow the streams' first pages.
    const auto ogg =
        zantest::Load<OggParser>(Join({Page(1, 0, 0, kFirst, {VorbisIdentification()}),
                                       Page(2, 0, 0, kFirst, {TheoraIdentification(25, 1, 6, 176, 144)}),
                                       Page(1, 1, 0, kLast, {DataPacket()}), Page(2, 1, 0, kLast, {DataPacket()})}));
    ASSERT_EQ(ogg.result, ZAN_OK);
    // The Theora type is chosen although the first stream in the file is Vorbis: the order of
    // streams sets the record numbers, not the media type.
    EXPECT_EQ(ogg.U32(KeyMediaType), MediaOggTheora);
    ASSERT_EQ(ogg.StreamCount(), 2u);
    EXPECT_EQ(ogg.Stream(0).kind, uint32_t{ZAN_STREAM_AUDIO});
    EXPECT_EQ(ogg.Stream(1).kind, uint32_t{ZAN_STREAM_VIDEO});
    EXPECT_EQ(ogg.Stream(1).format.video.width, 176u);
}

// ---- Opus -------------------------------------------------------------------------

TEST(OggOpus, GranulesCount48kHzLessThePreSkip) {
    // The 44100 in the header is the rate of the encoder's input and has no part in timing. (48312
    // - 312) / 48000 is exactly 1 s, and the record shows 48000 Hz.
    const auto ogg = zantest::Load<OggParser>(OneHeaderStream(1, OpusHead(2, 312, 44100), 48000 + 312));
    ASSERT_EQ(ogg.result, ZAN_OK);
    EXPECT_EQ(ogg.U32(KeyMediaType), MediaOggAudio);
    EXPECT_EQ(ogg.Duration(), 1000u);
    EXPECT_EQ(zantest::CodecName(ogg.Stream(0)), "Opus");
    EXPECT_EQ(ogg.Stream(0).format.audio.samplesPerSec, 48000u);
    EXPECT_EQ(ogg.Stream(0).format.audio.channels, 2);
    // 100 - 312 is below zero and must not wrap to a huge unsigned position.
    EXPECT_EQ(zantest::Load<OggParser>(OneHeaderStream(1, OpusHead(1, 312, 48000), 100)).Duration(), 0u)
        << "a position inside the pre-skip is time 0";
}

TEST(OggOpus, AverageBitRateOnlyWhenTheStreamIsAlone) {
    const auto alone = zantest::Load<OggParser>(OneHeaderStream(1, OpusHead(1, 0, 48000), 48000));
    ASSERT_EQ(alone.result, ZAN_OK);
    // Opus states no bit rate in its header, so it is the file size over the duration: 47 + 36 =
    // 83 bytes in 1 s, 664 bits per second.
    EXPECT_EQ(alone.Format(0).format.audio.bitRate, 8u * 83) << "two pages of 47 and 36 bytes in 1 s";
    // Beside a video stream the file's bytes are not the audio's.
    const Bytes withVideo = Join({Page(1, 0, 0, kFirst, {TheoraIdentification()}),
                                  Page(2, 0, 0, kFirst, {OpusHead(1, 0, 48000)}),
                                  Page(2, 1, 48000, kLast, {DataPacket()})});
    const auto both = zantest::Load<OggParser>(withVideo);
    ASSERT_EQ(both.result, ZAN_OK);
    EXPECT_EQ(both.Format(0).format.audio.bitRate, 0u);
    // The key is still set when no rate can be worked out, with the value 0.
    EXPECT_EQ(both.U32(KeyAudioBitRate), 0u);
}

// ---- damaged and hostile files ----------------------------------------------------

TEST(OggDamaged, ClearFailureWithoutPages) {
    // Each damaged input below must end in exactly ZAN_E_FAIL, whereas the tests of rejected
    // headers accept any negative result.
    const Bytes good = VorbisFile({}, 44100);
    Bytes random;
    uint32_t x = 12345;
    // A fixed seed makes the bytes the same on each run, so a failure can be repeated. The shift
    // takes bits 16 to 23, as the low bits of such a generator repeat after short periods.
    for (int i = 0; i < 5000; ++i) random.U8(static_cast<uint8_t>((x = x * 1103515245 + 12345) >> 16));
    Bytes badCrc = good;
    badCrc[22] ^= 0xFF;  // the first page's CRC
    // 20 bytes end inside the first page's 27-byte header and 40 inside its packet. In badCrc the
    // two pages after the first are intact, but the identification packet was on the damaged one,
    // so they have no stream to belong to.
    for (const Bytes& b : {Bytes(), random, Cut(good, 20), Cut(good, 40), badCrc}) {
        EXPECT_EQ(zantest::Load<OggParser>(b).result, ZAN_E_FAIL);
    }
}

TEST(OggDamaged, CutInsideTheLastPageKeepsWhatCameBefore) {
    const Bytes good = VorbisFile({1, 44100, 64000}, 88200);
    // These lengths drop the last 10 down to the last 1 bytes. The cut stays within the last page
    // and both header pages remain whole, so the stream is still found.
    for (size_t n = good.size() - 10; n < good.size(); ++n) {
        const auto ogg = zantest::Load<OggParser>(Cut(good, n));
        ASSERT_EQ(ogg.result, ZAN_OK) << n;
        EXPECT_EQ(ogg.Duration(), 0u) << "the only page with a position is cut";
    }
    // Every cut of the whole file ends cleanly.
    for (size_t n = 0; n <= good.size(); ++n) zantest::Load<OggParser>(Cut(good, n));
}

// Beginning pages of n streams, one Vorbis identification each.
Bytes ManyVorbisStreams(uint32_t n) {
    const Bytes header = VorbisIdentification({1, 8000, 0});
    Bytes file;
    // The serials run from 0 to n - 1, which also covers 0 as a valid serial. No data pages
    // follow, so these files have streams but no positions.
    for (uint32_t s = 0; s < n; ++s) file.Append(Page(s, 0, 0, kFirst, {header}));
    return file;
}

TEST(OggDamaged, TenThousandLogicalStreams) {
    const Bytes file = ManyVorbisStreams(10000);
    const auto start = std::chrono::steady_clock::now();
    const auto ogg = zantest::Load<OggParser>(file);
    // The bound is generous for a linear pass and is there to catch work that grows with the
    // square of the number of streams.
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(5));
    ASSERT_EQ(ogg.result, ZAN_OK);
    // Streams beyond the limit are left out and the file still loads.
    EXPECT_EQ(ogg.StreamCount(), OggParser::kMaxStreams);
}

TEST(OggDamaged, PagesOfAnotherStreamInBetweenAreSkipped) {
    // At 8000 Hz the skeleton's 123456789 would be more than four hours, against 2 s for the 16000
    // of the Vorbis stream. A mix-up of serials would show at once in the duration.
    const Bytes file = Join({Page(7, 0, 0, kFirst, {Bytes().Text("fishead").U8(0).Zeros(40)}),
                             Page(1, 0, 0, kFirst, {VorbisIdentification({1, 8000, 8000})}),
                             Page(7, 1, 123456789, kLast, {DataPacket()}),
                             Page(1, 1, 16000, kLast, {DataPacket()})});
    const auto ogg = zantest::Load<OggParser>(file);
    ASSERT_EQ(ogg.result, ZAN_OK);
    EXPECT_EQ(ogg.StreamCount(), 1u);
    EXPECT_EQ(ogg.Duration(), 2000u) << "the skeleton's position is not a time";
}

// ---- reads ------------------------------------------------------------------------

// A sparse file of `size` bytes: the head pages, a hole, the tail pages.
std::filesystem::path SparseOgg(const zantest::TempDir& dir, const Bytes& head, const Bytes& tail, uint64_t size) {
    // The tail is placed so that its last byte is the last byte of the file. Both parts must be
    // smaller than the file and must not overlap, or the offsets no longer hold.
    const auto path = dir.WriteSparse("sparse.ogg", size, {{0, head.vec()}, {size - tail.size(), tail.vec()}});
    // gtest's ASSERT macros return without a value and cannot be used in a function that returns
    // one. The test therefore goes on with an empty path and fails at its load.
    EXPECT_FALSE(path.empty()) << "no sparse file";
    return path;
}

TEST(OggReads, TwoGigabyteFileCostsOneReadAtEachEnd) {
    // The last page has sequence number 9 while the head stops at 1. The gap stands for the hole
    // in the file and must not make the parser reject the position.
    const Bytes head = Join({Page(1, 0, 0, kFirst, {VorbisIdentification({2, 44100, 128000})}),
                             Page(1, 1, 0, 0, {VorbisComment()})});
    // Three hours of audio; the pass before it starts inside a page.
    const Bytes tail = Join({Bytes().Fill(300, 0x55), Page(1, 9, int64_t{44100} * 10800, kLast, {DataPacket()})});
    zantest::TempDir dir;
    const auto path = SparseOgg(dir, head, tail, 2ull << 30);
    const auto start = std::chrono::steady_clock::now();
    const auto ogg = zantest::LoadFile<OggParser>(path);
    const auto elapsed = std::chrono::steady_clock::now() - start;
    ASSERT_EQ(ogg.result, ZAN_OK);
    EXPECT_EQ(ogg.Duration(), 10800000u);
    // One read for the headers and one for the last positions. A third would mean that the parser
    // walks into the hole, which on a real file costs time in proportion to its size.
    EXPECT_EQ(ogg.SystemReads(), 2u);
    EXPECT_LT(elapsed, std::chrono::seconds(1));
}

TEST(OggReads, SmallFileIsReadOnce) {
    // The file goes through the disk because only real file access counts as a system read. One
    // read covers both ends here, so the search for the last position must work on the bytes
    // already held.
    const auto ogg = zantest::LoadWritten<OggParser>(VorbisFile({}, 44100), "small.ogg");
    ASSERT_EQ(ogg.result, ZAN_OK);
    EXPECT_EQ(ogg.SystemReads(), 1u);
    EXPECT_EQ(ogg->GetDurationMs(), 1000u);
}

TEST(OggReads, HeadersPastTheFirst64KiBAreNotLookedFor) {
    // A stream whose identification page begins after the head pass.
    const Bytes file = Join({Bytes().Fill(OggParser::kPassBytes, 0), VorbisFile({}, 44100)});
    EXPECT_EQ(zantest::Load<OggParser>(file).result, ZAN_E_FAIL);
}

// ---- detector ---------------------------------------------------------------------

TEST(OggDetector, NeedsOggSAndAParserThatLoads) {
    struct Case {
        Bytes bytes;
        // 0 stands for "not an Ogg file that can be described".
        MediaTypeCode code;
    };
    // The text stream opens with a proper Ogg page and still gives 0, as the parser finds nothing
    // to load in it. The last row shows the opposite: a good stream one byte too late is refused
    // by the check of the first bytes.
    const Case cases[] = {
        {VorbisFile({}, 44100), MediaOggAudio},
        {OneHeaderStream(1, TheoraIdentification(), 10), MediaOggTheora},
        {OneHeaderStream(1, OgmPacket(OgmFields{}), 10), MediaOggVideo},
        {OneHeaderStream(1, OgmPacket(OgmText()), 10), 0},
        {Bytes().Text("RIFF").LE32(4).Text("WAVE"), 0},
        {Join({Bytes().U8(0), VorbisFile({}, 44100)}), 0},  // "OggS" must open the file
    };
    for (const Case& c : cases) {
        MemorySource memory(c.bytes);
        SourceHandle handle(&memory);
        // The name ends in .ogg in each case, the RIFF one included, so the extension cannot
        // decide the answer.
        EXPECT_EQ(DetectOgg(handle, u"x.ogg"), c.code);
    }
}

// ---- title and artist from the comment header ------------------------------------

Bytes SpeexHeaderPacket(uint32_t rate, uint32_t channels) {
    // The fields add up to the 80 bytes the header states for itself: 8 of magic, 20 of version
    // text and 13 words of 4 bytes. The magic is padded with three spaces to its 8 bytes.
    Bytes b = Bytes().Text("Speex   ").Fill(20, 0).LE32(1).LE32(80).LE32(rate).LE32(1).LE32(4).LE32(channels);
    return b.LE32(static_cast<uint32_t>(-1)).LE32(320).LE32(0).LE32(1).LE32(0).LE32(0).LE32(0);
}

Bytes FlacHeaderPacket(uint32_t rate, uint8_t channels) {
    // STREAMINFO: block sizes, frame sizes, then rate (20 bits), channels - 1
    // (3), bits - 1 (5) and the sample count (36), and the MD5.
    const uint64_t bits = (uint64_t{rate} << 44) | (uint64_t{channels - 1u} << 41) | (uint64_t{15} << 36) | 16000;
    // The one-byte packet type and the name mark FLAC inside Ogg; the native "fLaC" marker and the
    // first metadata block follow in the same packet. The length of 34 must match what is appended
    // next: 2 + 2 + 3 + 3 + 8 + 16.
    Bytes b = Bytes().U8(0x7F).Text("FLAC").U8(1).U8(0).BE16(1).Text("fLaC").U8(0).BE24(34);
    return b.BE16(4096).BE16(4096).BE24(0).BE24(0).BE64(bits).Fill(16, 0);
}

// The header pages of one stream: identification, then its comment packet.
Bytes TaggedStream(uint32_t serial, const Bytes& identification, const Bytes& comment) {
    // The comment packet gets a page of its own with granule 0. The 16000 on the last page is the
    // one position, so expected durations in the tag tests are worked out from it.
    return Join({Page(serial, 0, 0, kFirst, {identification}), Page(serial, 1, 0, 0, {comment}),
                 Page(serial, 2, 16000, kLast, {DataPacket()})});
}

TEST(OggTags, TitleAndArtistFromTheCommentHeaderOfEachCodec) {
    // An unrelated entry comes first and the names are in lower and mixed case, so both have to be
    // handled. The last string is split because the escape \xb1 would otherwise take the "e" after
    // it as another hexadecimal digit.
    const Bytes tags = CommentBlock({"ENCODER=x", "title=Night Drive", "Artist=Ana N\xc3\xba\xc3\xb1" "ez"});
    // 0x84 is block type 4, the comment block, with the top bit set for the last block. The 24-bit
    // length after it covers the comment data without these 4 bytes.
    const Bytes flacComment = Bytes().U8(0x84).BE24(static_cast<uint32_t>(tags.size())).Append(tags);
    // The same comment block sits in a different wrapper for each codec: a type byte and name for
    // Vorbis and Theora, with a closing framing byte for Vorbis, "OpusTags" for Opus, a block
    // header for FLAC and nothing at all for Speex.
    const struct {
        const char* name;
        Bytes file;
    } cases[] = {
        {"vorbis", TaggedStream(1, VorbisIdentification(), Bytes().U8(3).Text("vorbis").Append(tags).U8(1))},
        {"opus", TaggedStream(1, OpusHead(2, 312, 44100), Bytes().Text("OpusTags").Append(tags))},
        {"speex", TaggedStream(1, SpeexHeaderPacket(16000, 1), tags)},
        {"flac", TaggedStream(1, FlacHeaderPacket(44100, 2), flacComment)},
        {"theora", TaggedStream(1, TheoraIdentification(), Bytes().U8(0x81).Text("theora").Append(tags))},
    };
    for (const auto& c : cases) {
        const auto ogg = zantest::Load<OggParser>(c.file);
        ASSERT_EQ(ogg.result, ZAN_OK) << c.name;
        EXPECT_EQ(ogg.Text(KeyTitle), "Night Drive") << c.name;
        EXPECT_EQ(ogg.Text(KeyArtist), "Ana N\xc3\xba\xc3\xb1" "ez") << c.name;
    }
}

TEST(OggTags, FirstNamedValueWinsAndAuthorStandsInForArtist) {
    // Names match whole and need their "=", so TITLEX and a bare TITLE do not count. ARTIST beats
    // AUTHOR even when it comes later, while two titles are settled by order. In hugeCount the one
    // real comment is still found before the data runs out. The vendor length 0xFFFFFFF0 would
    // wrap a 32-bit offset and appear to fit.
    const struct {
        const char* name;
        Bytes block;
        std::optional<std::string> title, artist;
    } cases[] = {
        {"speexencAuthor", CommentBlock({"title=T", "author=A"}), "T", "A"},
        {"artistOverAuthor", CommentBlock({"AUTHOR=A", "ARTIST=B"}), std::nullopt, "B"},
        {"firstOfTwo", CommentBlock({"TITLE=one", "TITLE=two"}), "one", std::nullopt},
        {"emptyValue", CommentBlock({"TITLE="}), std::nullopt, std::nullopt},
        {"nameOnlyPrefix", CommentBlock({"TITLEX=no", "TITLE"}), std::nullopt, std::nullopt},
        {"none", CommentBlock({}), std::nullopt, std::nullopt},
        // A count far beyond the block and a length past its end: nothing
        // is read beyond the packet.
        {"hugeCount", Bytes().LE32(0).LE32(0xFFFFFFFF).LE32(7).Text("TITLE=T"), "T", std::nullopt},
        {"lengthPastEnd", Bytes().LE32(0).LE32(1).LE32(1000).Text("TITLE=T"), std::nullopt, std::nullopt},
        {"vendorPastEnd", Bytes().LE32(0xFFFFFFF0).LE32(1), std::nullopt, std::nullopt},
    };
    for (const auto& c : cases) {
        const auto ogg = zantest::Load<OggParser>(
            TaggedStream(1, OpusHead(2, 312, 48000), Bytes().Text("OpusTags").Append(c.block)));
        ASSERT_EQ(ogg.result, ZAN_OK) << c.name;
        EXPECT_EQ(ogg.Text(KeyTitle), c.title) << c.name;
        EXPECT_EQ(ogg.Text(KeyArtist), c.artist) << c.name;
        // 15688 / 48 is 326.8, cut to 326. It is checked in each row to show that a damaged
        // comment block does not harm the rest of the result.
        EXPECT_EQ(ogg.Duration(), 326u) << c.name;  // (16000 - 312) samples at 48 kHz
    }
}

TEST(OggTags, LongValueIsCutOnACharacterBoundary) {
    // The limit is 1024 bytes, and the two-byte character takes up bytes 1024 and 1025. Cutting at
    // the limit would leave half of it, which is invalid UTF-8, so the whole character is dropped
    // and 1023 bytes remain.
    std::string value(1023, 'a');
    value += "\xc3\xa9" "tail";  // a two-byte character straddling the limit
    const auto ogg = zantest::Load<OggParser>(
        TaggedStream(1, OpusHead(1, 0, 48000), Bytes().Text("OpusTags").Append(CommentBlock({"TITLE=" + value}))));
    EXPECT_EQ(ogg.Text(KeyTitle), std::string(1023, 'a'));
}

// The other fields of the comment header: album, genre, the year of the
// date, the description (or comment) and the copyright, whatever their case.
TEST(OggTags, AlbumGenreDateDescriptionAndCopyright) {
    // COMMENT and DESCRIPTION share one key and the first of them wins, unlike AUTHOR, which gives
    // way to a later ARTIST. The year is the first four characters of the date. A value of one
    // space counts as empty, just like no value.
    const struct {
        const char* name;
        Bytes block;
        std::optional<std::string> album, genre, year, description, rights;
    } cases[] = {
        {"all", CommentBlock({"ALBUM=Ogg Tests", "genre=Jazz", "DATE=2021-05-04", "DESCRIPTION=Quiet", "Copyright=(c) A"}),
         "Ogg Tests", "Jazz", "2021", "Quiet", "(c) A"},
        {"commentForDescription", CommentBlock({"COMMENT=From the comment", "DESCRIPTION=Later"}), std::nullopt,
         std::nullopt, std::nullopt, "From the comment", std::nullopt},
        {"yearOnly", CommentBlock({"DATE=1999"}), std::nullopt, std::nullopt, "1999", std::nullopt, std::nullopt},
        {"emptyValues", CommentBlock({"ALBUM=", "GENRE= "}), std::nullopt, std::nullopt, std::nullopt, std::nullopt,
         std::nullopt},
    };
    for (const auto& c : cases) {
        const auto ogg = zantest::Load<OggParser>(
            TaggedStream(1, OpusHead(2, 312, 48000), Bytes().Text("OpusTags").Append(c.block)));
        ASSERT_EQ(ogg.result, ZAN_OK) << c.name;
        EXPECT_EQ(ogg.Text(KeyAlbum), c.album) << c.name;
        EXPECT_EQ(ogg.Text(KeyGenre), c.genre) << c.name;
        EXPECT_EQ(ogg.Text(KeyYear), c.year) << c.name;
        EXPECT_EQ(ogg.Text(KeyDescription), c.description) << c.name;
        EXPECT_EQ(ogg.Text(KeyRights), c.rights) << c.name;
    }
}

// A FLAC PICTURE block: type, MIME type, description, size, depth,
// colours, then the picture.
Bytes PictureBlock(uint32_t type, const Bytes& picture) {
    // Ten is the length of "image/jpeg" and the next 0 is an empty description; then come width,
    // height, depth and the colour count. Together 42 bytes stand before the picture, so its
    // length word is the last check on a cut block.
    return Bytes().BE32(type).BE32(10).Text("image/jpeg").BE32(0).BE32(64).BE32(48).BE32(24).BE32(0)
        .BE32(static_cast<uint32_t>(picture.size())).Append(picture);
}

std::string Base64(const Bytes& bytes) {
    static const char* kAlphabet = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    std::string out;
    for (size_t i = 0; i < bytes.size(); i += 3) {
        // Three bytes form one 24-bit number that is read back as four groups of 6 bits. FF D8 FF
        // becomes "/9j/". Bytes past the end count as 0.
        const uint32_t n = (uint32_t{bytes[i]} << 16) | (i + 1 < bytes.size() ? uint32_t{bytes[i + 1]} << 8 : 0) |
                           (i + 2 < bytes.size() ? bytes[i + 2] : 0);
        out += kAlphabet[(n >> 18) & 63];
        out += kAlphabet[(n >> 12) & 63];
        // A last group of two bytes ends in one "=", a group of one byte in two. The output length
        // is therefore a multiple of 4.
        out += i + 1 < bytes.size() ? kAlphabet[(n >> 6) & 63] : '=';
        out += i + 2 < bytes.size() ? kAlphabet[n & 63] : '=';
    }
    return out;
}

// The cover of a METADATA_BLOCK_PICTURE comment (a PICTURE block in
// base64): the front cover wins over a picture of another type before it;
// a value that is no base64 or no PICTURE block gives none.
TEST(OggTags, PictureOfTheComments) {
    // The two pictures differ in length and in their fourth byte, so a comparison shows which one
    // was taken.
    const Bytes front = Bytes{0xFF, 0xD8, 0xFF, 0xE0, 1, 2, 3};
    const Bytes back = Bytes{0xFF, 0xD8, 0xFF, 0xE1, 9};
    const std::string frontField = "METADATA_BLOCK_PICTURE=" + Base64(PictureBlock(3, front));
    const std::string backField = "metadata_block_picture=" + Base64(PictureBlock(4, back));
    // The front cover must win in both orders, and a back cover is used when there is nothing
    // better. In cutBlock the 40 characters are valid base64 for 30 bytes, which end after the
    // height, well before the picture. "!!!!" has a proper length but no valid character.
    const struct {
        const char* name;
        Bytes block;
        std::optional<std::vector<uint8_t>> picture;
        std::optional<uint32_t> type;
    } cases[] = {
        {"front", CommentBlock({frontField}), front.vec(), 3u},
        {"frontAfterBack", CommentBlock({backField, frontField}), front.vec(), 3u},
        {"backOnly", CommentBlock({backField}), back.vec(), 4u},
        {"frontThenBack", CommentBlock({frontField, backField}), front.vec(), 3u},
        {"notBase64", CommentBlock({"METADATA_BLOCK_PICTURE=!!!!"}), std::nullopt, std::nullopt},
        {"cutBlock", CommentBlock({"METADATA_BLOCK_PICTURE=" + Base64(PictureBlock(3, front)).substr(0, 40)}),
         std::nullopt, std::nullopt},
    };
    for (const auto& c : cases) {
        const auto ogg = zantest::Load<OggParser>(
            TaggedStream(1, OpusHead(2, 312, 48000), Bytes().Text("OpusTags").Append(c.block)));
        ASSERT_EQ(ogg.result, ZAN_OK) << c.name;
        EXPECT_EQ(ogg.Blob(KeyPicture), c.picture) << c.name;
        // The second key holds the picture type from the block, 3 for the front cover and 4 for
        // the back. It must be absent whenever the picture is.
        EXPECT_EQ(ogg.U32(KeyPictureValue), c.type) << c.name;
    }
}

// In FLAC the picture is a metadata block of its own, a packet after the
// comment block; the blocks end at the one marked last.
TEST(OggTags, PictureBlockOfFlac) {
    const Bytes cover = Bytes{0xFF, 0xD8, 0xFF, 0xE0, 7, 7};
    const Bytes tags = CommentBlock({"TITLE=Night Drive"});
    const Bytes comment = Bytes().U8(0x04).BE24(static_cast<uint32_t>(tags.size())).Append(tags);
    const Bytes picture = PictureBlock(3, cover);
    // 0x86 is type 6, a picture, with the top bit that marks the last block. The same picture is
    // built again below as 0x06, without that bit.
    const Bytes lastPicture = Bytes().U8(0x86).BE24(static_cast<uint32_t>(picture.size())).Append(picture);
    // Type 1, padding, marked last. It moves the end of the blocks to a packet with nothing of
    // interest in it.
    const Bytes padding = Bytes().U8(0x81).BE24(4).Zeros(4);
    const Bytes laterPicture = Bytes().U8(0x06).BE24(static_cast<uint32_t>(picture.size())).Append(picture);
    struct Case {
        const char* name;
        std::vector<Bytes> packets;  // after the identification packet
        bool picture;
    };
    // In the second and third rows a complete picture follows a block already marked last, so it
    // has to be ignored. The title is expected in each row, as the comment block always comes
    // before the end.
    const Case cases[] = {
        {"commentThenPicture", {comment, lastPicture}, true},
        {"pictureAfterTheLastBlock", {Bytes().U8(0x84).BE24(static_cast<uint32_t>(tags.size())).Append(tags), lastPicture},
         false},
        {"pictureAfterPaddingMarkedLast", {comment, padding, laterPicture}, false},
    };
    for (const Case& c : cases) {
        std::vector<Bytes> pages = {Page(1, 0, 0, kFirst, {FlacHeaderPacket(44100, 2)})};
        uint32_t sequence = 1;
        for (const Bytes& packet : c.packets) pages.push_back(Page(1, sequence++, 0, 0, {packet}));
        // FF F8 opens a FLAC audio frame. It is no metadata block and gives the stream its end
        // position.
        pages.push_back(Page(1, sequence, 16000, kLast, {Bytes{0xFF, 0xF8, 0, 0}}));
        Bytes file;
        for (const Bytes& page : pages) file.Append(page);
        const auto ogg = zantest::Load<OggParser>(file);
        ASSERT_EQ(ogg.result, ZAN_OK) << c.name;
        EXPECT_EQ(ogg.Text(KeyTitle), "Night Drive") << c.name;
        EXPECT_EQ(ogg.Blob(KeyPicture).has_value(), c.picture) << c.name;
        if (c.picture) {
            EXPECT_EQ(ogg.Blob(KeyPicture), cover.vec()) << c.name;
        }
    }
}

TEST(OggTags, TheFirstStreamThatNamesThemWins) {
    // The first stream has a comment header without a title or artist, so the search must go on
    // past it. It then stops at the Vorbis stream, and the title of the Opus stream does not
    // replace what was found.
    const Bytes untagged = Bytes().U8(0x81).Text("theora").Append(CommentBlock({"ENCODER=x"}));
    const Bytes tagged = Bytes().U8(3).Text("vorbis").Append(CommentBlock({"TITLE=Audio", "ARTIST=Band"})).U8(1);
    const Bytes other = Bytes().Text("OpusTags").Append(CommentBlock({"TITLE=Later"}));
    const auto ogg = zantest::Load<OggParser>(
        Join({Page(1, 0, 0, kFirst, {TheoraIdentification()}), Page(2, 0, 0, kFirst, {VorbisIdentification()}),
              Page(3, 0, 0, kFirst, {OpusHead(2, 0, 48000)}), Page(1, 1, 0, 0, {untagged}), Page(2, 1, 0, 0, {tagged}),
              Page(3, 1, 0, 0, {other})}));
    // The file holds just header pages, with no audio or video data and no last-page flag, and
    // still has to load with its three streams.
    ASSERT_EQ(ogg.result, ZAN_OK);
    EXPECT_EQ(ogg.Text(KeyTitle), "Audio");
    EXPECT_EQ(ogg.Text(KeyArtist), "Band");
    EXPECT_EQ(ogg.StreamCount(), 3u);
}

}  // namespace
}  // namespace zan
