// Matroska parser on fixtures built in code: element reading, the Segment
// layout, Info, track entries, codec identifiers, tags and hostile input.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <limits>
#include <string>

#include "unit/mkv/MkvTestSupport.h"
#include "api/FamilyTable.h"
#include "core/ReportedTime.h"
#include "io/CodecIds.h"
#include "io/CodecTables.h"
#include "io/Readers.h"
#include "parsers/mkv/Ebml.h"
#include "parsers/mkv/MkvBlocks.h"
#include "parsers/mkv/MkvParser.h"
#include "parsers/mkv/MkvSegment.h"
#include "platform/Platform.h"

namespace zan {
namespace {

using namespace zantest::mkv;
using zantest::Bytes;

// ---- element reading -----------------------------------------------------------

struct SizeCase {
    // The bytes of one size field with nothing after it. Where valid is false, value is not looked
    // at.
    Bytes coded;
    bool valid;
    uint64_t value;
};

class EbmlSizeTest : public ::testing::TestWithParam<SizeCase> {};

// The position of the first set bit gives the length of the field, and that bit is taken out of
// the value: 0x40 0x02 is a two-byte field worth 2, and 0xA3 a one-byte field worth 0x23. A first
// byte of 0 would mean more than eight bytes and is refused, as is a field that ends early.
TEST_P(EbmlSizeTest, ReadsEveryLength) {
    const SizeCase& c = GetParam();
    MemorySource memory(c.coded.data(), c.coded.size());
    SourceHandle handle(&memory);
    ByteView view(handle);
    uint64_t value = 0;
    EXPECT_EQ(ReadEbmlSize(view, &value), c.valid);
    if (c.valid) {
        EXPECT_EQ(value, c.value);
        // The reader has to consume exactly the field's own bytes, since the element's data begins
        // right after them.
        EXPECT_TRUE(view.AtEnd());
    }
}

INSTANTIATE_TEST_SUITE_P(
    Lengths, EbmlSizeTest,
    ::testing::Values(SizeCase{{0x81}, true, 1}, SizeCase{{0xA3}, true, 0x23}, SizeCase{{0x40, 0x02}, true, 2},
                      SizeCase{{0x20, 0x01, 0x00}, true, 0x100}, SizeCase{{0x1F, 0xFF, 0xFF, 0xFF}, true, 0x0FFFFFFF},
                      SizeCase{{0x08, 0, 0, 0, 5}, true, 5}, SizeCase{{0x04, 0, 0, 0, 0, 6}, true, 6},
                      SizeCase{{0x02, 0, 0, 0, 0, 0, 7}, true, 7},
                      SizeCase{{0x01, 0x12, 0x34, 0x56, 0x78, 0x9A, 0xBC, 0xDE}, true, 0x123456789ABCDEull},
                      // All value bits set is read literally (and later clamped).
                      SizeCase{{0xFF}, true, 0x7F},
                      SizeCase{{0x01, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF}, true, (1ull << 56) - 1},
                      SizeCase{{0x00, 0x81}, false, 0}, SizeCase{{0x40}, false, 0}, SizeCase{{}, false, 0}));

TEST(EbmlHeaderTest, IdentifiersOfOneToFourBytesKeepTheirMarker) {
    // The length is that of the whole header, identifier and size field together: 0x2A 0xD7 0xB1
    // 0x81 is three bytes of identifier and one of size, so 4. Unlike a size, an identifier keeps
    // its marker bit, which is how the constants in the parser are written.
    const struct {
        Bytes bytes;
        bool valid;
        uint32_t id;
        uint32_t length;
    } cases[] = {
        {{0xAE, 0x80}, true, 0xAE, 2},
        {{0x44, 0x89, 0x84}, true, 0x4489, 3},
        {{0x2A, 0xD7, 0xB1, 0x81}, true, 0x2AD7B1, 4},
        {{0x1A, 0x45, 0xDF, 0xA3, 0xA3}, true, 0x1A45DFA3, 5},
        {{0x08, 0x45, 0xDF, 0xA3, 0x01, 0x81}, false, 0, 0},  // five-byte identifier
        {{0x00, 0x81}, false, 0, 0},
        {{0x1A, 0x45}, false, 0, 0},  // cut short
    };
    for (const auto& c : cases) {
        MemorySource memory(c.bytes.data(), c.bytes.size());
        SourceHandle handle(&memory);
        ByteView view(handle);
        EbmlHeader h;
        ASSERT_EQ(ReadEbmlHeader(view, &h), c.valid);
        if (c.valid) {
            EXPECT_EQ(h.id, c.id);
            EXPECT_EQ(h.length, c.length);
        } else {
            // A refused header leaves the view at its end, so a loop over siblings stops there
            // instead of trying again from the middle of damaged bytes.
            EXPECT_TRUE(view.AtEnd());
        }
    }
}

TEST(EbmlValueTest, FloatsOfFourEightAndZeroBytes) {
    // A float of no bytes is a valid 0.0, while a width other than 0, 4 or 8 gives no value at
    // all. Callers depend on that difference: the duration and sampling rate tests further down
    // expect 0 for the one and a fallback for the other.
    const struct {
        Bytes data;
        std::optional<double> value;
    } cases[] = {
        {Bytes{0x46, 0x1C, 0x40, 0x00}, 10000.0},
        {Bytes().BE64(std::bit_cast<uint64_t>(10000.5)), 10000.5},
        {Bytes(), 0.0},
        {Bytes{0x46, 0x1C, 0x40}, std::nullopt},
        {Bytes().Zeros(10), std::nullopt},
    };
    for (const auto& c : cases) {
        MemorySource memory(c.data.data(), c.data.size());
        SourceHandle handle(&memory);
        EXPECT_EQ(ReadEbmlFloat(ByteView(handle)), c.value) << c.data.size();
    }
}

TEST(EbmlValueTest, IntegersOfOneToEightBytes) {
    // Nine bytes do not fit 64 bits and are refused, not cut. An integer of no bytes gives no
    // value here, where a float of no bytes gives 0.
    const Bytes nine = Bytes().Fill(9, 1);
    const Bytes eight = Bytes().BE64(0x0102030405060708ull);
    const Bytes one{0x2A};
    for (const auto& [data, value] : {std::pair{one, std::optional<uint64_t>(42)},
                                      std::pair{eight, std::optional<uint64_t>(0x0102030405060708ull)},
                                      std::pair{nine, std::optional<uint64_t>()}, std::pair{Bytes(), std::optional<uint64_t>()}}) {
        MemorySource memory(data.data(), data.size());
        SourceHandle handle(&memory);
        EXPECT_EQ(ReadEbmlUInt(ByteView(handle)), value);
    }
}

TEST(EbmlWalkTest, FindComparesOnlySiblingsWithinTheLimit) {
    // A Void of 10 bytes, then Info holding a Duration; Duration itself is not
    // a sibling and is not found at this level.
    const Bytes bytes = Element(0xEC, Bytes().Zeros(8)).Append(Info(500.0));
    MemorySource memory(bytes.data(), bytes.size());
    SourceHandle handle(&memory);
    const ByteView view(handle);
    EbmlHeader h;
    ByteView data = view;
    EXPECT_TRUE(FindEbmlElement(view, mkv::kInfo, 400, &h, &data));
    // The data begins after the 10 bytes of the Void and the Info's own header, four bytes of
    // identifier and one of size.
    EXPECT_EQ(data.Begin(), 10u + 5u);
    EXPECT_FALSE(FindEbmlElement(view, mkv::kDuration, 400, &h, &data));
    EXPECT_FALSE(FindEbmlElement(view, mkv::kInfo, 10, &h, &data));  // the Void alone uses up the limit
    // The limit bounds where an element may start, not where it ends: 11 is enough for an Info
    // that starts at 10 and runs well past it. With a limit of 0, below, even the first element is
    // out of reach.
    EXPECT_TRUE(FindEbmlElement(view, mkv::kInfo, 11, &h, &data));
    EXPECT_FALSE(FindEbmlElement(view, 0xEC, 0, &h, &data));
}

// ---- main path -----------------------------------------------------------------

TEST(MkvParser, VideoAndAudioTracksOfASegmentWithoutSeekHead) {
    // The plain case that the later tests vary: one video and one audio track from the support
    // helpers, found by walking the Segment.
    const Loaded p = Load(SimpleFile(Tracks(VideoEntry(), StereoAudio48k())));
    ASSERT_TRUE(p.ok());
    EXPECT_EQ(p.U32(KeyMediaType), MediaMatroska);
    EXPECT_EQ(p.U32(KeySeekable), 1u);
    EXPECT_EQ(p->GetDurationMs(), 1000u);
    // The duration is answered by its own method and is not repeated as an attribute.
    EXPECT_FALSE(p.Has(KeyDuration));
    ASSERT_EQ(p.StreamCount(), 2u);

    const ZanStreamFormat v = p.Format(0);
    // The format and the stream info are two views of the same track, so the checks below read
    // some fields from one and some from the other.
    const ZanStreamInfo vi = p.Stream(0);
    EXPECT_EQ(v.kind, ZAN_STREAM_VIDEO);
    EXPECT_EQ(vi.kind, ZAN_STREAM_VIDEO);
    EXPECT_EQ(p.CodecName(0), "H.264");
    EXPECT_EQ(v.codecId, kCodecH264);
    EXPECT_EQ(v.format.video.blockSize, 48u);
    EXPECT_EQ(v.format.video.width, 1920u);
    EXPECT_EQ(vi.format.video.height, 1080u);
    EXPECT_EQ(v.format.video.frameRate, 25.0);
    EXPECT_EQ(vi.format.video.frameRate, 25.0);
    // The picture size appears again as 16-bit attributes of the file, next to the 32-bit fields
    // of the stream.
    EXPECT_EQ(p.U16(KeyWidth), 1920u);
    EXPECT_EQ(p.U16(KeyHeight), 1080u);

    const ZanStreamFormat a = p.Format(1);
    EXPECT_EQ(a.kind, ZAN_STREAM_AUDIO);
    EXPECT_EQ(p.CodecName(1), "AAC");
    EXPECT_EQ(a.codecId, kCodecAac);
    EXPECT_EQ(a.format.audio.samplesPerSec, 48000u);
    EXPECT_EQ(p.Stream(1).format.audio.channels, 2u);
    // The track states no bit depth. It is then 0, and so is the bit rate, because AAC has no rate
    // to compute from its depth.
    EXPECT_EQ(a.format.audio.bitsPerSample, 0u);
    EXPECT_EQ(a.format.audio.formatTag, 0u);
    EXPECT_EQ(a.format.audio.bitRate, 0u);
    // The attribute is present with the value 0; an unknown rate does not remove it.
    EXPECT_EQ(p.U32(KeyAudioBitRate), 0u);
}

TEST(MkvParser, AudioBitRateIsDepthTimesChannelsTimesRate) {
    const Bytes audio = Bytes()
                            .Append(Float8(mkv::kSamplingFrequency, 44100.0))
                            .Append(UInt(mkv::kChannels, 2))
                            .Append(UInt(mkv::kBitDepth, 16));
    const Loaded p = Load(SimpleFile(Tracks(AudioEntry("A_PCM/INT/LIT", audio))));
    ASSERT_EQ(p.StreamCount(), 1u);
    EXPECT_EQ(p.CodecName(0), "PCM");
    EXPECT_EQ(p.Format(0).format.audio.samplesPerSec, 44100u);  // an 8-byte float, as ffmpeg writes
    EXPECT_EQ(p.Format(0).format.audio.bitsPerSample, 16u);
    // 16 bits * 2 channels * 44100 samples are 1411200 bits per second. This holds for linear PCM;
    // compressed tracks take their rate from elsewhere, as the bit rate tests below show.
    EXPECT_EQ(p.Format(0).format.audio.bitRate, 1411200u);
    EXPECT_EQ(p.U32(KeyAudioBitRate), 1411200u);
    // A file without a video track has no width attribute, not a width of 0.
    EXPECT_FALSE(p.Has(KeyWidth));
}

TEST(MkvParser, SeekHeadLeadsPastMediaDataOfUnknownSize) {
    // SeekHead, then a Cluster of unknown size (a live recording) that runs
    // to the end of the Segment, with Info and Tracks after it: the walk of
    // the Segment cannot reach them, the SeekHead can.
    const Bytes info = Info(2500.0);
    const Bytes tracks = Tracks(VideoEntry());
    const Bytes clusterData = Bytes().Append(UInt(0xE7, 0)).Zeros(200);
    // The positions inside the SeekHead depend on its own size, so it is built once with zeros to
    // measure it and again with the real values.
    const size_t seekHeadSize = Master(mkv::kSeekHead, Seek(mkv::kInfo, 0), Seek(mkv::kTracks, 0)).size();
    // Positions count from the first byte of the Segment's data. The Info follows the SeekHead,
    // the Cluster's four bytes of identifier and eight of size, and the Cluster's data.
    const uint64_t infoAt = seekHeadSize + 4 + 8 + clusterData.size();
    const Bytes seekHead = Master(mkv::kSeekHead, Seek(mkv::kInfo, infoAt), Seek(mkv::kTracks, infoAt + info.size()));
    // Had the real positions taken more bytes than the zeros, infoAt would point beside the Info
    // and the test would examine the fallback instead of the jump.
    ASSERT_EQ(seekHead.size(), seekHeadSize);
    const Bytes segment = Bytes(seekHead).Append(Element(mkv::kCluster, UnknownSize(), clusterData)).Append(info).Append(tracks);
    const Loaded p = Load(File(segment));
    ASSERT_TRUE(p.ok());
    EXPECT_EQ(p->GetDurationMs(), 2500u);
    EXPECT_EQ(p.StreamCount(), 1u);

    // Without the SeekHead the same Segment has no reachable Tracks.
    const Bytes noSeek = Element(mkv::kCluster, UnknownSize(), clusterData).Append(info).Append(tracks);
    // The Cluster of unknown size takes in everything behind it, so the walk ends without Tracks
    // and loading fails.
    EXPECT_EQ(Load(File(noSeek)).result, ZAN_E_FAIL);
}

TEST(MkvParser, SeekEntryThatMissesItsElementFallsBackToTheWalk) {
    // Position 3 falls inside the SeekHead itself and 1 << 40 lies far past the end. Neither lands
    // on the element it names, so both are dropped and the walk finds the elements in order.
    const Bytes seekHead = Master(mkv::kSeekHead, Seek(mkv::kInfo, 3), Seek(mkv::kTracks, 1ull << 40));
    const Loaded p = Load(File(Bytes(seekHead).Append(Info(700.0)).Append(Tracks(StereoAudio48k()))));
    ASSERT_TRUE(p.ok());
    EXPECT_EQ(p->GetDurationMs(), 700u);
    EXPECT_EQ(p.StreamCount(), 1u);
}

TEST(MkvParser, SeekHeadBeyondTheHeadSearchIsNotUsed) {
    // 400 bytes of Void before the SeekHead: it is not looked for, and the
    // walk finds Info and Tracks after it.
    const Bytes voidElement = Element(0xEC, Bytes().Zeros(400));
    const Bytes seekHead = Master(mkv::kSeekHead, Seek(mkv::kInfo, 1ull << 30));
    // The only entry of this SeekHead points far past the file, so the stream counted below has to
    // come from the walk.
    const Loaded p = Load(File(Bytes(voidElement).Append(seekHead).Append(Info()).Append(Tracks(VideoEntry()))));
    ASSERT_TRUE(p.ok());
    EXPECT_EQ(p.StreamCount(), 1u);
}

TEST(MkvParser, WalkWithoutSeekHeadStepsOverOnlyTheFirstClusters) {
    // Tracks written after the media data and no SeekHead: found after a
    // few Clusters, not after more than the walk steps over.
    auto file = [](uint32_t clusters) {
        // The Info comes first and the Tracks last, so the number of Clusters between them is all
        // that differs from one file to the next.
        Bytes segment = Info();
        for (uint32_t i = 0; i < clusters; ++i) segment.Append(Master(mkv::kCluster, UInt(0xE7, i), Bytes().Zeros(32)));
        return File(segment.Append(Tracks(VideoEntry())));
    };
    EXPECT_TRUE(Load(file(3)).ok());
    // The limit itself still passes and one Cluster more fails. Changing the constant moves both
    // checks along with it.
    EXPECT_TRUE(Load(file(MkvSegment::kMaxClustersStepped)).ok());
    EXPECT_EQ(Load(file(MkvSegment::kMaxClustersStepped + 1)).result, ZAN_E_FAIL);
}

// ---- Info: duration and scale --------------------------------------------------

struct DurationCase {
    const char* name;
    // A complete Info element, so that a case can also vary the timestamp scale or leave the
    // duration out.
    Bytes info;
    uint32_t ms;
};

class MkvDurationTest : public ::testing::TestWithParam<DurationCase> {};

// Tracks are appended because loading fails without them, whatever the Info says. Both ways to ask
// for the duration have to agree, including where the answer is 0.
TEST_P(MkvDurationTest, Duration) {
    const Loaded p = Load(File(Bytes(GetParam().info).Append(Tracks(VideoEntry()))));
    ASSERT_TRUE(p.ok());
    EXPECT_EQ(p->GetDurationMs(), GetParam().ms);
    uint32_t ms = 0;
    EXPECT_EQ(p->GetDuration(&ms), ZAN_OK);
    EXPECT_EQ(ms, GetParam().ms);
}

// The duration is a number of units, each of the scale's nanoseconds, turned into whole
// milliseconds: 100000 units of 100000 ns are 10 s, or 10000. A scale of 0 counts as the default
// of 1000000 ns, so 1234 units stay 1234. A fraction is dropped, so 10000.5 gives 10000. What is
// not a number, is negative or has a bad size becomes 0, and what exceeds 32 bits, infinity
// included, becomes UINT32_MAX.
INSTANTIATE_TEST_SUITE_P(
    Info, MkvDurationTest,
    ::testing::Values(
        DurationCase{"single", Info(Element(mkv::kDuration, Bytes{0x46, 0x1C, 0x40, 0x00})), 10000},
        DurationCase{"double", Info(Float8(mkv::kDuration, 10000.5)), 10000},
        // 100000 units of 100 us.
        DurationCase{"scale100000", Info(Float8(mkv::kDuration, 100000.0), 100000), 10000},
        DurationCase{"scaleMicroseconds", Info(Float4(mkv::kDuration, 2500000.0f), 1000), 2500},
        DurationCase{"scaleZeroIsDefault", Info(Float8(mkv::kDuration, 1234.0), 0), 1234},
        DurationCase{"zeroSize", Info(Element(mkv::kDuration, Bytes())), 0},
        DurationCase{"twoByteSize", Info(Element(mkv::kDuration, Size(8, 2), Bytes().BE64(std::bit_cast<uint64_t>(640.0)))),
                     640},
        DurationCase{"threeBytes", Info(Element(mkv::kDuration, Bytes{1, 2, 3})), 0},
        DurationCase{"nan", Info(Float8(mkv::kDuration, std::numeric_limits<double>::quiet_NaN())), 0},
        DurationCase{"negative", Info(Float8(mkv::kDuration, -5000.0)), 0},
        DurationCase{"huge", Info(Float8(mkv::kDuration, 1e300), 1000000000), UINT32_MAX},
        DurationCase{"infinite", Info(Float4(mkv::kDuration, std::numeric_limits<float>::infinity())), UINT32_MAX},
        DurationCase{"absent", Info(Bytes()), 0}),
    [](const auto& info) { return std::string(info.param.name); });

// DateUTC counts signed nanoseconds from 2001-01-01T00:00:00 UTC; it is
// reported in seconds since 1970 (978307200 at 2001) as key 206, and not at
// all before 1970, past 2106 or when the element is not 8 bytes.
struct DateCase {
    const char* name;
    // The bytes appended to the Info after its duration: a date element, two of them, or nothing.
    Bytes date;
    std::optional<int64_t> secondsSince1970;
};

class MkvDateTest : public ::testing::TestWithParam<DateCase> {};

// The duration is checked as well, to show that a date which is refused does not take the rest of
// the Info with it.
TEST_P(MkvDateTest, CreationTime) {
    const Loaded p = Load(File(Info(Float8(mkv::kDuration, 1000.0).Append(GetParam().date)).Append(Tracks(VideoEntry()))));
    ASSERT_TRUE(p.ok());
    EXPECT_EQ(p->GetDurationMs(), 1000u);
    const std::optional<int64_t> want = GetParam().secondsSince1970;
    const std::optional<uint32_t> got = p.U32(KeyCreationTime);
    // This has to stop the test on a mismatch, because the value is dereferenced below.
    ASSERT_EQ(got.has_value(), want.has_value());
    if (want) {
        // The expected value goes through the same shift by the local zone that the parser
        // applies, so the test gives one result in every zone. The shift itself is pinned down
        // with a fixed zone further on.
        EXPECT_EQ(*got, UnixTimeToReported(*want, platform::MinutesWestOfUtc()));
    }
    // A Matroska file states one date, which is not passed off as a modification time too.
    EXPECT_FALSE(p.U32(KeyModificationTime).has_value());
}

// The cast keeps the two's complement bits, so -1 is written as eight bytes of 0xFF, the signed
// form that the element has in a file.
Bytes Date(int64_t nanoseconds) { return Element(mkv::kDateUtc, Bytes().BE64(static_cast<uint64_t>(nanoseconds))); }

constexpr int64_t kNs = 1000000000;

// A count of 820672816 s after 2001 is 820672816 + 978307200 = 1798980016 since 1970. Parts of a
// second round towards the past: 1 ns before 2001 belongs to second 978307199, and 1 ns before
// 1970 is out of range. At the other end the last nanosecond of second UINT32_MAX is still
// reported and the next is not. Of two dates the first counts.
INSTANTIATE_TEST_SUITE_P(
    Info, MkvDateTest,
    ::testing::Values(
        // 2027-01-03T12:40:16.123456789 UTC.
        DateCase{"stated", Date(820672816 * kNs + 123456789), 1798980016},
        DateCase{"zeroIs2001", Date(0), 978307200},
        DateCase{"beforeTheEpochRoundsDown", Date(-1), 978307199},
        DateCase{"first1970Second", Date(-978307200 * kNs), 0},
        DateCase{"before1970", Date(-978307200 * kNs - 1), std::nullopt},
        DateCase{"last32BitSecond", Date((int64_t{UINT32_MAX} - 978307200) * kNs + kNs - 1), int64_t{UINT32_MAX}},
        DateCase{"past2106", Date((int64_t{UINT32_MAX} - 978307200 + 1) * kNs), std::nullopt},
        DateCase{"huge", Date(std::numeric_limits<int64_t>::max()), std::nullopt},
        DateCase{"mostNegative", Date(std::numeric_limits<int64_t>::min()), std::nullopt},
        DateCase{"fourBytes", Element(mkv::kDateUtc, Bytes().BE32(1)), std::nullopt},
        DateCase{"empty", Element(mkv::kDateUtc, Bytes()), std::nullopt},
        DateCase{"firstOfTwoCounts", Date(0).Append(Date(kNs)), 978307200},
        DateCase{"absent", Bytes(), std::nullopt}),
    [](const auto& info) { return std::string(info.param.name); });

#ifndef _WIN32
// The time is shifted by the zone's bias as the movie header times of MP4
// are: in a zone 60 minutes west of UTC (TZ on POSIX systems), 3600 seconds
// more.
TEST(MkvDate, ShiftedByTheZoneBias) {
    // Sets the zone for this test and puts the old one back in its destructor, which also runs
    // when an assertion leaves the test early. Without that, later tests in the same process would
    // see the changed zone.
    struct ZoneGuard {
        std::optional<std::string> saved;
        ZoneGuard() {
            // The text is copied before setenv runs, since the pointer from getenv may not outlive
            // a change to the variable. An empty optional records that TZ was not set, which is
            // not the same as an empty TZ.
            if (const char* tz = std::getenv("TZ")) saved = tz;
            ::setenv("TZ", "ZZZ+1", 1);
            ::tzset();
        }
        ~ZoneGuard() {
            if (saved) {
                ::setenv("TZ", saved->c_str(), 1);
            } else {
                ::unsetenv("TZ");
            }
            ::tzset();
        }
    } zone;
    // POSIX zone texts count westwards, so ZZZ+1 is one hour west. Checking the bias first
    // separates a zone that did not take effect from an error in the parser.
    ASSERT_EQ(platform::MinutesWestOfUtc(), 60);
    const Loaded p = Load(File(Info(Float8(mkv::kDuration, 1000.0).Append(Date(820672816 * kNs))).Append(Tracks(VideoEntry()))));
    ASSERT_TRUE(p.ok());
    EXPECT_EQ(p.U32(KeyCreationTime), 1798980016u + 3600u);
}
#endif

// ---- track entries -------------------------------------------------------------

struct CodecCase {
    const char* codecId;
    const char* name;
    // 0 where the codec is known by name alone and has no number in the library's list.
    uint32_t id;
};

class MkvCodecTest : public ::testing::TestWithParam<CodecCase> {};

TEST_P(MkvCodecTest, NamesTheCodec) {
    const CodecCase& c = GetParam();
    // The table mixes audio and video, and the first letter of an identifier tells them apart in
    // either case. It decides which kind of entry the file gets and which kind the stream has to
    // report.
    const bool video = c.codecId[0] == 'V' || c.codecId[0] == 'v';
    VideoTrack track;
    track.codec = c.codecId;
    const Loaded p = Load(SimpleFile(video ? Tracks(VideoEntry(track)) : Tracks(StereoAudio48k(c.codecId))));
    ASSERT_EQ(p.StreamCount(), 1u);
    EXPECT_EQ(p.CodecName(0), c.name);
    EXPECT_EQ(p.Format(0).codecId, c.id);
    EXPECT_EQ(p.Format(0).kind, video ? ZAN_STREAM_VIDEO : ZAN_STREAM_AUDIO);
}

// One name can cover a family: A_AAC/MPEG4/LC/SBR is AAC and V_REAL/RV40 is Real. Where the suffix
// matters it has a row of its own, as with A_MPEG/L3 and A_MPEG/L2. Letter case is ignored, as
// a_vorbis shows. An identifier outside the table is its own name with the number 0, so a new
// codec still appears in the result.
INSTANTIATE_TEST_SUITE_P(
    Table, MkvCodecTest,
    ::testing::Values(CodecCase{"V_MPEG4/ISO/ASP", "MPEG-4", kCodecMpeg4}, CodecCase{"V_MPEG4/MS/V3", "MPEG-4", kCodecMpeg4},
                      CodecCase{"V_MPEG1", "MPEG-1", kCodecMpeg1}, CodecCase{"V_MPEG2", "MPEG-2", kCodecMpeg2},
                      CodecCase{"V_REAL/RV40", "Real", kCodecRealVideo}, CodecCase{"V_QUICKTIME", "QuickTime", kCodecApple},
                      CodecCase{"V_THEORA", "Theora", kCodecTheora}, CodecCase{"V_UNCOMPRESSED", "Uncompressed", 0},
                      CodecCase{"V_MS/VFW/FOURCC", "VCM", kCodecVcm},  // no codec private data
                      CodecCase{"A_MPEG/L3", "MPEG Layer-3", kCodecMpegLayer3}, CodecCase{"A_MPEG/L2", "MPEG", kCodecMpeg},
                      CodecCase{"A_PCM/FLOAT/IEEE", "PCM", kCodecPcm}, CodecCase{"A_AC3/BSID9", "AC3", kCodecAc3},
                      CodecCase{"A_DTS", "DTS", kCodecDts}, CodecCase{"a_vorbis", "Vorbis", kCodecVorbis},
                      CodecCase{"A_FLAC", "Free Lossless", kCodecFreeLossless}, CodecCase{"A_REAL/COOK", "Real", kCodecRealAudio},
                      CodecCase{"A_AAC/MPEG4/LC/SBR", "AAC", kCodecAac}, CodecCase{"A_QUICKTIME/QDM2", "QDesign Music", kCodecQdesignMusic},
                      CodecCase{"A_TTA1", "TTA", kCodecTta}, CodecCase{"A_WAVPACK4", "WavPack Lossless", kCodecWavpackLossless},
                      CodecCase{"A_MPC", "MPC", kCodecMpc}, CodecCase{"A_MS/ACM", "ACM", kCodecAcm},
                      CodecCase{"V_MPEGH/ISO/HEVC", "HEVC", 0}, CodecCase{"V_VP8", "VP8", 0}, CodecCase{"V_VP9", "VP9", 0},
                      CodecCase{"V_AV1", "AV1", 0}, CodecCase{"A_OPUS", "Opus", 0}, CodecCase{"A_EAC3", "E-AC3", 0},
                      // What ffmpeg and mkvmerge write beyond the original table.
                      CodecCase{"V_MJPEG", "Motion JPEG", kCodecMotionJpeg}, CodecCase{"V_PRORES", "ProRes", 0},
                      CodecCase{"V_FFV1", "FFV1", 0}, CodecCase{"V_DIRAC", "Dirac", 0},
                      CodecCase{"V_MPEGI/ISO/VVC", "VVC", 0}, CodecCase{"A_ALAC", "ALAC", 0},
                      CodecCase{"A_TRUEHD", "TrueHD", 0}, CodecCase{"A_MLP", "MLP", 0},
                      CodecCase{"A_DTS/EXPRESS", "DTS", kCodecDts}, CodecCase{"A_DTS/LOSSLESS", "DTS", kCodecDts},
                      CodecCase{"A_OPUS/EXPERIMENTAL", "Opus", 0}, CodecCase{"A_ATRAC/AT1", "ATRAC", 0},
                      // Not in the table: the identifier names itself.
                      CodecCase{"V_SOMETHING/NEW", "V_SOMETHING/NEW", 0}, CodecCase{"A_SOMETHING", "A_SOMETHING", 0}),
    [](const auto& info) {
        // GoogleTest accepts letters, digits and underscores in a parameter name, so the slashes
        // are replaced. Two identifiers that differ just in such characters would end up with the
        // same name, which is not allowed within one suite.
        std::string name = info.param.codecId;
        for (char& c : name) {
            // The cast matters because isalnum is undefined for a negative char.
            if (!std::isalnum(static_cast<unsigned char>(c))) c = '_';
        }
        return name;
    });

TEST(MkvTrackEntry, VideoForWindowsTakesTheFourccOfItsBitmapHeader) {
    // BITMAPINFOHEADER: size, width, height, planes, bit count, compression...
    const Bytes bitmap = Bytes().LE32(40).LE32(320).LE32(240).LE16(1).LE16(12).Text("XVID").Zeros(20);
    VideoTrack track;
    track.codec = "V_MS/VFW/FOURCC";
    track.extraEntry = Element(mkv::kCodecPrivate, bitmap);
    const Loaded p = Load(SimpleFile(Tracks(VideoEntry(track))));
    ASSERT_EQ(p.StreamCount(), 1u);
    // The fourcc is read as a little-endian number, the way the compression field stores it. The
    // expected name and number come from the shared tables, so this test covers the route to the
    // table and not its contents.
    const uint32_t xvid = LoadLE32(reinterpret_cast<const uint8_t*>("XVID"));
    EXPECT_EQ(p.CodecName(0), Utf16ToUtf8(FourccName(xvid)));
    EXPECT_EQ(p.Format(0).codecId, FourccCodecId(xvid));
    // Guards the line above, which would also hold if the lookup gave 0 on both sides.
    EXPECT_NE(p.Format(0).codecId, 0u);

    // A header cut before the compression field reads it as 0.
    track.extraEntry = Element(mkv::kCodecPrivate, Bytes().LE32(40).LE32(320));
    const Loaded cut = Load(SimpleFile(Tracks(VideoEntry(track))));
    // Eight bytes end well before the compression field at offset 16. The track is kept and looked
    // up with a fourcc of 0, so a short header costs the codec and not the stream.
    EXPECT_EQ(cut.Format(0).codecId, FourccCodecId(0));
}

TEST(MkvTrackEntry, AudioCompressionManagerTakesTheFormatTag) {
    // The first field of this WAVEFORMATEX is the tag 0x0055, which names the real codec behind
    // the generic A_MS/ACM.
    const Bytes wave = Bytes().LE16(0x0055).LE16(2).LE32(44100).LE32(16000).LE16(1).LE16(0).LE16(0);
    const Loaded p = Load(SimpleFile(Tracks(AudioEntry(
        "A_MS/ACM", Bytes().Append(Float4(mkv::kSamplingFrequency, 44100.0f)).Append(UInt(mkv::kChannels, 2)),
        Element(mkv::kCodecPrivate, wave)))));
    ASSERT_EQ(p.StreamCount(), 1u);
    EXPECT_EQ(p.CodecName(0), Utf16ToUtf8(WaveTagName(0x55)));
    EXPECT_EQ(p.Format(0).codecId, WaveTagCodecId(0x55));
    // The tag goes into the codec's name and number, but the format tag field stays 0 as for the
    // other Matroska audio tracks.
    EXPECT_EQ(p.Format(0).format.audio.formatTag, 0u);
    EXPECT_EQ(p.Format(0).format.audio.samplesPerSec, 44100u);
}

TEST(MkvTrackEntry, LongCodecIdIsCutTo63Characters) {
    // An identifier that no table row matches, so that it becomes the codec name itself and its
    // length shows: 2 + 78 = 80 characters, of which 63 remain.
    const std::string id80 = "V_" + std::string(78, 'X');
    VideoTrack track;
    track.codec = id80;
    const Loaded p = Load(SimpleFile(Tracks(VideoEntry(track))));
    ASSERT_EQ(p.StreamCount(), 1u);
    EXPECT_EQ(p.CodecName(0), id80.substr(0, 63));
    EXPECT_EQ(p.Format(0).codecId, 0u);
}

TEST(MkvTrackEntry, FrameRateFromDefaultDuration) {
    // The rate is 1000000000 ns divided by the duration of a frame: 40000000 gives 25. A duration
    // of 0 and a missing element both give a rate of 0, so 0 means unknown and no division by 0
    // takes place.
    const struct {
        std::optional<uint64_t> ns;
        double fps;
    } cases[] = {{40000000, 25.0}, {41708333, 23.976}, {33366667, 29.97}, {16683333, 59.94}, {0, 0.0}, {std::nullopt, 0.0}};
    for (const auto& c : cases) {
        VideoTrack track;
        track.defaultDuration = c.ns;
        const Loaded p = Load(SimpleFile(Tracks(VideoEntry(track))));
        ASSERT_EQ(p.StreamCount(), 1u);
        // The durations in a file are whole nanoseconds, so the rates come out close to the
        // broadcast values and are compared within 0.001. The two views of the stream, next, have
        // to match exactly.
        EXPECT_NEAR(p.Format(0).format.video.frameRate, c.fps, 0.001) << c.ns.value_or(0);
        EXPECT_EQ(p.Stream(0).format.video.frameRate, p.Format(0).format.video.frameRate);
    }
}

TEST(MkvTrackEntry, DisplaySizeAndItsDefault) {
    VideoTrack anamorphic;
    anamorphic.width = 720;
    anamorphic.height = 576;
    anamorphic.extraVideo = Bytes().Append(UInt(mkv::kDisplayWidth, 1024)).Append(UInt(mkv::kDisplayHeight, 576));
    // The copies keep the 720x576 picture and replace just the elements that describe its display.
    VideoTrack ratio = anamorphic;
    ratio.extraVideo = Bytes()
                           .Append(UInt(mkv::kDisplayWidth, 16))
                           .Append(UInt(mkv::kDisplayHeight, 9))
                           .Append(UInt(mkv::kDisplayUnit, 3));
    VideoTrack ratioOnly = anamorphic;
    ratioOnly.extraVideo = UInt(mkv::kDisplayUnit, 3);
    VideoTrack plain = anamorphic;
    plain.extraVideo = Bytes();
    // Here x and y are the file's own display values, not a computed size: with unit 3 they are
    // the ratio 16 and 9. Without a display size the picture size stands in, as in the last case,
    // but not when unit 3 is stated: a picture size is no aspect ratio, so the result is 0 and 0.
    const struct {
        VideoTrack track;
        uint32_t x, y;
    } cases[] = {{anamorphic, 1024, 576}, {ratio, 16, 9}, {ratioOnly, 0, 0}, {plain, 720, 576}};
    for (const auto& c : cases) {
        const Loaded p = Load(SimpleFile(Tracks(VideoEntry(c.track))));
        ASSERT_EQ(p.StreamCount(), 1u);
        EXPECT_EQ(p.Format(0).format.video.aspectX, c.x);
        EXPECT_EQ(p.Stream(0).format.video.aspectY, c.y);
        EXPECT_EQ(p.Format(0).format.video.width, 720u);
    }
}

TEST(MkvTrackEntry, AudioDefaultsAndOutputRate) {
    // Matroska's defaults are 8000 Hz and one channel. They apply to an absent element and to a
    // rate of three bytes, which cannot be read. A rate of zero bytes is a valid float of 0 and
    // stays 0, and a negative rate becomes 0 too. An output rate wins over the sampling rate, and
    // 1 << 20 channels are held at 0xFFFF, not wrapped to 0.
    const struct {
        const char* name;
        Bytes audio;
        uint32_t rate;
        uint16_t channels;
    } cases[] = {
        {"empty", Bytes(), 8000, 1},
        {"channelsOnly", UInt(mkv::kChannels, 6), 8000, 6},
        {"sbr", Bytes().Append(Float4(mkv::kSamplingFrequency, 24000.0f)).Append(Float8(mkv::kOutputSamplingFrequency, 48000.0)),
         48000, 1},
        {"zeroSizeRate", Element(mkv::kSamplingFrequency, Bytes()), 0, 1},
        {"badSizeRate", Element(mkv::kSamplingFrequency, Bytes{0, 0, 0x7D}), 8000, 1},
        {"negativeRate", Float8(mkv::kSamplingFrequency, -44100.0), 0, 1},
        {"hugeChannels", UInt(mkv::kChannels, 1u << 20), 8000, 0xFFFF},
    };
    for (const auto& c : cases) {
        const Loaded p = Load(SimpleFile(Tracks(AudioEntry("A_VORBIS", c.audio))));
        ASSERT_EQ(p.StreamCount(), 1u) << c.name;
        EXPECT_EQ(p.Format(0).format.audio.samplesPerSec, c.rate) << c.name;
        EXPECT_EQ(p.Stream(0).format.audio.channels, c.channels) << c.name;
    }
}

// mkvmerge copies the input rate of an .opus file's header (here a 44.1 kHz
// source) into SamplingFrequency; Opus is decoded at 48 kHz all the same.
TEST(MkvTrackEntry, OpusPlaysAt48kHzWhateverRateTheTrackStates) {
    // The rows give a rate that is too low, another in lower case and none at all, where the
    // default would be 8000. The Vorbis row is the counterexample: the rule belongs to the codec,
    // and other tracks keep the rate they state.
    const struct {
        const char* codecId;
        Bytes audio;
        uint32_t rate;
    } cases[] = {
        {"A_OPUS", Float4(mkv::kSamplingFrequency, 44100.0f), 48000},
        {"a_opus", Float8(mkv::kSamplingFrequency, 16000.0), 48000},
        {"A_OPUS", Bytes(), 48000},
        {"A_VORBIS", Float4(mkv::kSamplingFrequency, 44100.0f), 44100},
    };
    for (const auto& c : cases) {
        const Loaded p = Load(SimpleFile(Tracks(AudioEntry(c.codecId, UInt(mkv::kChannels, 2).Append(c.audio)))));
        ASSERT_EQ(p.StreamCount(), 1u) << c.codecId;
        EXPECT_EQ(p.Format(0).format.audio.samplesPerSec, c.rate) << c.codecId;
        EXPECT_EQ(p.Stream(0).format.audio.samplesPerSec, c.rate) << c.codecId;
        EXPECT_EQ(p.Stream(0).format.audio.channels, 2u) << c.codecId;
    }
}

// HE-AAC whose track gives only the core rate: the AudioSpecificConfig in
// the codec private data signals SBR and so the output rate; an output
// rate element, where there is one, stays the answer.
TEST(MkvTrackEntry, AacCodecPrivateGivesTheSbrRate) {
    const Bytes heAac = {0x2B, 0x09, 0x88, 0x00};                 // object type 5: 24000 -> 48000
    const Bytes compatible = {0x13, 0x08, 0x56, 0xE5, 0x98};      // LC 24000 + sync extension 48000
    const Bytes lc = {0x13, 0x08};                                // LC 24000
    // Each track states 24000 as its sampling rate, so a result of 48000 can come from the config
    // alone. The row with an output rate of 44100 shows that the element wins over the config, and
    // the Vorbis row that the private data is read this way for AAC and not for other codecs.
    const struct {
        const char* codecId;
        Bytes config;
        Bytes extraAudio;
        uint32_t rate;
    } cases[] = {
        {"A_AAC", heAac, Bytes(), 48000},
        {"A_AAC/MPEG4/LC/SBR", compatible, Bytes(), 48000},
        {"A_AAC", lc, Bytes(), 24000},
        {"A_AAC", heAac, Float8(mkv::kOutputSamplingFrequency, 44100.0), 44100},
        {"A_VORBIS", heAac, Bytes(), 24000},
    };
    for (const auto& c : cases) {
        const Bytes audio = Bytes().Append(Float4(mkv::kSamplingFrequency, 24000.0f)).Append(c.extraAudio);
        const Loaded p = Load(SimpleFile(Tracks(AudioEntry(c.codecId, audio, Element(mkv::kCodecPrivate, c.config)))));
        ASSERT_EQ(p.StreamCount(), 1u) << c.codecId;
        EXPECT_EQ(p.Format(0).format.audio.samplesPerSec, c.rate) << c.codecId;
        // The rate from the config has to reach both views of the stream, not just the format.
        EXPECT_EQ(p.Stream(0).format.audio.samplesPerSec, c.rate) << c.codecId;
    }
}

TEST(MkvTrackEntry, OnlyVideoAndAudioTracksWithTheirElementsAreListed) {
    const Bytes subtitle = Master(mkv::kTrackEntry, UInt(mkv::kTrackType, 0x11), Str(mkv::kCodecId, "S_TEXT/UTF8"));
    const Bytes unknownSubtitle = Master(mkv::kTrackEntry, UInt(mkv::kTrackType, 0x11), Str(mkv::kCodecId, "S_WHATEVER"));
    // The next two entries have a type and a codec but lack the Video or Audio element that
    // describes the stream, and the one after them has a Video element but no type. None of the
    // three is listed.
    const Bytes videoWithoutVideo = Master(mkv::kTrackEntry, UInt(mkv::kTrackType, 1), Str(mkv::kCodecId, "V_MPEG2"));
    const Bytes audioWithoutAudio = Master(mkv::kTrackEntry, UInt(mkv::kTrackType, 2), Str(mkv::kCodecId, "A_AC3"));
    const Bytes noType = Master(mkv::kTrackEntry, Str(mkv::kCodecId, "V_MPEG2"), Master(mkv::kVideo, UInt(mkv::kPixelWidth, 8)));
    // An entry whose first child has a broken size: abandoned, nothing kept.
    const Bytes broken = Element(mkv::kTrackEntry, Bytes{0x83, 0x00, 0x01});
    // The entries to be skipped stand in front of the good ones, so this also shows that a damaged
    // entry does not end the walk through the Tracks and that streams are numbered without gaps.
    const Loaded p = Load(SimpleFile(Tracks(subtitle, unknownSubtitle, videoWithoutVideo, audioWithoutAudio, noType, broken,
                                            VideoEntry(), StereoAudio48k())));
    ASSERT_TRUE(p.ok());
    ASSERT_EQ(p.StreamCount(), 2u);
    EXPECT_EQ(p.CodecName(0), "H.264");
    EXPECT_EQ(p.CodecName(1), "AAC");
    EXPECT_EQ(p->GetFormatCount(), 2u);

    // Tracks without a stream to list are still a valid file: loading succeeds with a count of 0,
    // while a missing Tracks element is a failure.
    const Loaded none = Load(SimpleFile(Tracks(subtitle)));
    EXPECT_TRUE(none.ok());
    EXPECT_EQ(none.StreamCount(), 0u);
}

TEST(MkvTrackEntry, PictureSizeAttributesComeFromTheLastVideoTrack) {
    VideoTrack second;
    second.width = 640;
    second.height = 360;
    VideoTrack huge;
    huge.width = 100000;
    huge.height = 70000;
    // The larger track comes first, so 640x360 shows that the order decides and not the size.
    const Loaded p = Load(SimpleFile(Tracks(VideoEntry(), VideoEntry(second))));
    EXPECT_EQ(p.U16(KeyWidth), 640u);
    EXPECT_EQ(p.U16(KeyHeight), 360u);
    const Loaded big = Load(SimpleFile(Tracks(VideoEntry(huge))));
    EXPECT_EQ(big.Format(0).format.video.width, 100000u);
    // The attribute has 16 bits and is held at its maximum; cutting 100000 to 16 bits would give
    // 34464. The stream keeps the real width.
    EXPECT_EQ(big.U16(KeyWidth), 0xFFFFu);
}

// ---- tags and title ------------------------------------------------------------

Bytes SimpleTag(std::string_view name, std::string_view text) {
    return Master(mkv::kSimpleTag, Str(mkv::kTagName, name), Str(mkv::kTagString, text));
}
// The Targets element is written even when it is empty, which is how a tag for the whole file
// looks. Several simple tags can be passed joined together.
Bytes Tag(const Bytes& targets, const Bytes& simpleTags) {
    return Master(mkv::kTag, Element(mkv::kTargets, targets), simpleTags);
}

TEST(MkvTags, GlobalTitleAndArtist) {
    // This tag comes first and also has an ARTIST, but it targets a track by its UID. It must not
    // become the artist of the file.
    const Bytes trackTag = Tag(UInt(mkv::kTagTrackUid, 7), SimpleTag("ARTIST", "Track artist"));
    // The name title in lower case matches like TITLE. The level of 50 would make it the album's
    // title beside a song's; with no lower level in the file it serves as the title.
    const Bytes global = Tag(UInt(0x68CA, 50), Bytes(SimpleTag("title", "Song")).Append(SimpleTag("ARTIST", "Band \xC3\xA9")));
    const Bytes tags = Master(mkv::kTags, trackTag, global);
    const Loaded p = Load(File(Info().Append(Tracks(StereoAudio48k())).Append(tags)));
    ASSERT_TRUE(p.ok());
    EXPECT_EQ(p.Text(KeyTitle), "Song");
    EXPECT_EQ(p.Text(KeyArtist), "Band \xC3\xA9");
}

// A music file tagged by levels: the song at level 30, the album at 50,
// the set of discs at 60; the song's title and artist win, the album's
// title is the album, its artist the album artist, PART_NUMBER and
// TOTAL_PARTS count tracks and discs by level.
TEST(MkvTags, MusicLibraryTagsByLevel) {
    const Bytes album = Tag(Bytes(UInt(mkv::kTargetTypeValue, 50)).Append(Str(mkv::kTargetType, "ALBUM")),
                            Bytes(SimpleTag("TITLE", "Album Name"))
                                .Append(SimpleTag("ARTIST", "Album Artist"))
                                .Append(SimpleTag("TOTAL_PARTS", "12"))
                                .Append(SimpleTag("PART_NUMBER", "1"))
                                .Append(SimpleTag("DATE_RELEASED", "2021-05-04")));
    // This tag names its level in words without the number, and still counts as the set of discs.
    const Bytes volume = Tag(Str(mkv::kTargetType, "VOLUME"), SimpleTag("TOTAL_PARTS", "2"));
    const Bytes track = Tag(UInt(mkv::kTargetTypeValue, 30),
                            Bytes(SimpleTag("TITLE", "Song Title"))
                                .Append(SimpleTag("ARTIST", "Track Artist"))
                                .Append(SimpleTag("PART_NUMBER", "3"))
                                .Append(SimpleTag("COMPOSER", "Composer Name"))
                                .Append(SimpleTag("GENRE", "Jazz"))
                                .Append(SimpleTag("COMMENT", "A comment"))
                                .Append(SimpleTag("ENCODER", "LAME 3.100")));
    const Bytes info = Info(Bytes(Float8(mkv::kDuration, 10.0)).Append(Str(mkv::kWritingApp, "mkvmerge v74")));
    // The track's tag comes last in the file, so the song's title and artist win by level and not
    // by being read first.
    const Loaded p = Load(File(Bytes(info).Append(Tracks(StereoAudio48k())).Append(Master(mkv::kTags, album, volume, track))));
    ASSERT_TRUE(p.ok());
    EXPECT_EQ(p.Text(KeyTitle), "Song Title");
    EXPECT_EQ(p.Text(KeyArtist), "Track Artist");
    EXPECT_EQ(p.Text(KeyAlbum), "Album Name");
    EXPECT_EQ(p.Text(KeyGenre), "Jazz");
    EXPECT_EQ(p.Text(KeyAlbumArtist), "Album Artist");
    // A part number tells the place of its own level in the one above, and a total counts the
    // parts inside its level. So the 3 at level 30 is the track and the 12 at level 50 the number
    // of tracks, while the 1 at level 50 is the disc and the 2 of the volume the number of discs.
    EXPECT_EQ(p.U32(KeyTrackNumber), 3u);
    EXPECT_EQ(p.U32(KeyTrackTotal), 12u);
    EXPECT_EQ(p.U32(KeyDiscNumber), 1u);
    EXPECT_EQ(p.U32(KeyDiscTotal), 2u);
    EXPECT_EQ(p.Text(KeyComposer), "Composer Name");
    EXPECT_EQ(p.Text(KeyDate), "2021-05-04");
    // The year is not derived from the release date; the date is reported as it was written.
    EXPECT_FALSE(p.Has(KeyYear));
    EXPECT_EQ(p.Text(KeyComment), "A comment");
    // The ENCODER tag wins over the writing application in the Info.
    EXPECT_EQ(p.Text(KeyEncoder), "LAME 3.100");
}

// Writers that give no level put everything into one Tag, under names of
// their own (ffmpeg); the writing application is the encoder when no tag
// names one.
TEST(MkvTags, OneTagWithoutLevelsAndTheWritingApplication) {
    // With no level to tell tracks from discs, the names do: DISC counts discs, PART_NUMBER counts
    // tracks, and the total follows a slash, so 3/12 is track 3 of 12.
    const Bytes one = Tag(Bytes(), Bytes(SimpleTag("ARTIST", "Track Artist"))
                                       .Append(SimpleTag("ALBUM", "Album Name"))
                                       .Append(SimpleTag("ALBUM_ARTIST", "Album Artist"))
                                       .Append(SimpleTag("PART_NUMBER", "3/12"))
                                       .Append(SimpleTag("DISC", "1/2"))
                                       .Append(SimpleTag("DATE", "2021"))
                                       .Append(SimpleTag("COMPILATION", "1")));
    const Bytes info = Info(Bytes(Float8(mkv::kDuration, 10.0)).Append(Str(mkv::kWritingApp, "Lavf59.27.100")));
    const Loaded p = Load(File(Bytes(info).Append(Tracks(StereoAudio48k())).Append(Master(mkv::kTags, one))));
    ASSERT_TRUE(p.ok());
    EXPECT_EQ(p.Text(KeyArtist), "Track Artist");
    EXPECT_EQ(p.Text(KeyAlbum), "Album Name");
    EXPECT_EQ(p.Text(KeyAlbumArtist), "Album Artist");
    EXPECT_EQ(p.U32(KeyTrackNumber), 3u);
    EXPECT_EQ(p.U32(KeyTrackTotal), 12u);
    EXPECT_EQ(p.U32(KeyDiscNumber), 1u);
    EXPECT_EQ(p.U32(KeyDiscTotal), 2u);
    EXPECT_EQ(p.Text(KeyDate), "2021");
    EXPECT_EQ(p.U32(KeyCompilation), 1u);
    EXPECT_EQ(p.Text(KeyEncoder), "Lavf59.27.100");
    // An untargeted ARTIST is no album artist; without tags the writing
    // application is still the encoder.
    const Loaded bare = Load(File(Bytes(info).Append(Tracks(StereoAudio48k()))));
    ASSERT_TRUE(bare.ok());
    EXPECT_EQ(bare.Text(KeyEncoder), "Lavf59.27.100");
    // The artist is not copied to the album artist when the file gives none; the attribute stays
    // absent.
    EXPECT_FALSE(bare.Has(KeyAlbumArtist));
}

// A tag list of tens of thousands of entries: the first simple tags are
// kept, the file is described, and a hostile number gives no total.
TEST(MkvTags, HostileTagLists) {
    Bytes many;
    for (int i = 0; i < 3000; ++i) many.Append(Tag(Bytes(), SimpleTag("COMMENT", "x")));
    // Stands behind 3000 other tags, so its composer is reported just if the parser keeps them
    // all.
    many.Append(Tag(Bytes(), Bytes(SimpleTag("COMPOSER", "Late")).Append(SimpleTag("PART_NUMBER", "999999999/0"))));
    const Loaded p = Load(File(Info().Append(Tracks(StereoAudio48k())).Append(Element(mkv::kTags, many))));
    ASSERT_TRUE(p.ok());
    EXPECT_EQ(p.Text(KeyComment), "x");
    EXPECT_FALSE(p.Has(KeyComposer)) << "past the kept tags";
    // The first tag gives a number that fits 32 bits and a total of 0, the second a total that is
    // no number. The track number is kept and neither total is.
    const Bytes numbers = Tag(Bytes(), Bytes(SimpleTag("PART_NUMBER", "999999999/0")).Append(SimpleTag("TOTAL_PARTS", "x")));
    const Loaded q = Load(File(Info().Append(Tracks(StereoAudio48k())).Append(Master(mkv::kTags, numbers))));
    ASSERT_TRUE(q.ok());
    EXPECT_EQ(q.U32(KeyTrackNumber), 999999999u);
    EXPECT_FALSE(q.Has(KeyTrackTotal));
}

// Xiph-laced Vorbis headers: the identification header with the given
// nominal bit rate, then a comment header of commentBytes and a setup
// header of 4 bytes.
Bytes VorbisPrivate(int32_t nominal, size_t commentBytes) {
    // The lacing header starts with the number of packets less one, then gives the length of each
    // but the last. The identification header is 30 bytes: 7 of type and name, 4 + 1 + 4 for
    // version, channels and rate, 12 for three bit rates and 2 at the end.
    Bytes b = Bytes().U8(2).U8(30);
    size_t left = commentBytes;
    // A length is a run of 255s closed by a smaller byte: 700 becomes 255, 255, 190. A multiple of
    // 255 is closed by a 0, which the line after the loop writes.
    while (left >= 255) {
        b.U8(255);
        left -= 255;
    }
    b.U8(static_cast<uint8_t>(left));
    // The three rates are the maximum, the nominal and the minimum. The cast writes -1 as
    // 0xFFFFFFFF, the form in which a negative rate is stored.
    b.U8(1).Text("vorbis").LE32(0).U8(2).LE32(44100).LE32(0).LE32(static_cast<uint32_t>(nominal)).LE32(0).U8(0xB8).U8(1);
    // commentBytes includes the 7 bytes of type and name, so it must be at least 7, or the
    // subtraction wraps round to a huge count. The setup header has no stated length and takes
    // what remains.
    return b.U8(3).Text("vorbis").Zeros(commentBytes - 7).U8(5).Text("vor");
}

// Audio bit rates: linear PCM is bits x channels x rate; compressed audio
// has what its codec private data gives (a WAVEFORMATEX's bytes per
// second, the Vorbis nominal bit rate), else none.
TEST(MkvTrackEntry, AudioBitRateOfCompressedAudioComesFromTheFile) {
    const Bytes audio = Bytes().Append(Float8(mkv::kSamplingFrequency, 44100.0)).Append(UInt(mkv::kChannels, 2));
    const Bytes withDepth = Bytes(audio).Append(UInt(mkv::kBitDepth, 16));
    // The average is in bytes per second, so 16000 stands for 16000 * 8 = 128000 bits.
    const auto wave = [](uint16_t tag, uint32_t avgBytes) {
        return Bytes().LE16(tag).LE16(2).LE32(44100).LE32(avgBytes).LE16(4).LE16(16).LE16(0);
    };
    // The depth of 16 is given to MP3 and Opus to show that it is not multiplied out for
    // compressed audio. An ACM track without an average falls back to the product just where its
    // tag is 1, linear PCM. Vorbis reports a positive nominal rate and finds it behind a comment
    // header of several length bytes; a negative one, or private data that is not laced, gives 0.
    const struct {
        const char* label;
        const char* codecId;
        Bytes audio;
        Bytes codecPrivate;
        uint32_t bitRate;
    } cases[] = {
        {"pcm", "A_PCM/INT/LIT", withDepth, {}, 1411200},
        {"mp3WithDepth", "A_MPEG/L3", withDepth, {}, 0},
        {"opusWithDepth", "A_OPUS", withDepth, {}, 0},
        {"aac", "A_AAC", audio, Bytes{0x12, 0x10}, 0},
        {"acmMp3", "A_MS/ACM", withDepth, wave(0x55, 16000), 128000},
        {"acmPcmWithoutRate", "A_MS/ACM", withDepth, wave(1, 0), 1411200},
        {"acmOtherWithoutRate", "A_MS/ACM", withDepth, wave(0x161, 0), 0},
        {"vorbis", "A_VORBIS", audio, VorbisPrivate(112000, 40), 112000},
        {"vorbisLongComment", "A_VORBIS", audio, VorbisPrivate(96000, 700), 96000},
        {"vorbisNoNominal", "A_VORBIS", audio, VorbisPrivate(-1, 40), 0},
        {"vorbisNotLaced", "A_VORBIS", audio, Bytes{0, 1, 'v'}, 0},
    };
    for (const auto& c : cases) {
        // A case without private data gets no element at all, which is not the same as an element
        // of no bytes.
        const Bytes extra = c.codecPrivate.empty() ? Bytes() : Element(mkv::kCodecPrivate, c.codecPrivate);
        const Loaded p = Load(SimpleFile(Tracks(AudioEntry(c.codecId, c.audio, extra))));
        ASSERT_EQ(p.StreamCount(), 1u) << c.label;
        EXPECT_EQ(p.Format(0).format.audio.bitRate, c.bitRate) << c.label;
        EXPECT_EQ(p.U32(KeyAudioBitRate), c.bitRate) << c.label;
    }
}

// mkvmerge's statistics tags give each track's bit rate (BPS): they fill
// the bit rate of compressed audio that nothing else gave; attribute 18
// stays the last audio track's.
TEST(MkvTags, StatisticsGiveTheBitRateOfCompressedAudio) {
    const Bytes audio = Bytes().Append(Float4(mkv::kSamplingFrequency, 48000.0f)).Append(UInt(mkv::kChannels, 2)).Append(UInt(mkv::kBitDepth, 16));
    // The UID is what ties a track to its statistics tag; without it the tag could not be matched.
    const auto entry = [&](const char* codecId, uint64_t uid, const Bytes& more = {}) {
        return AudioEntry(codecId, audio, Bytes(UInt(mkv::kTrackUid, uid)).Append(more));
    };
    const auto stats = [](uint64_t uid, std::string_view bps) {
        return Tag(UInt(mkv::kTagTrackUid, uid), Bytes(SimpleTag("BPS", bps)).Append(SimpleTag("NUMBER_OF_FRAMES", "22")));
    };
    const Bytes tracks = Tracks(entry("A_MPEG/L3", 11), entry("A_PCM/INT/LIT", 22),
                                entry("A_VORBIS", 33, Element(mkv::kCodecPrivate, VorbisPrivate(64000, 40))),
                                entry("A_AC3", 44), entry("A_OPUS", 55));
    // The numbers differ from what the tracks say themselves, so each result shows its source. The
    // tag for UID 66 matches no track and has to be ignored.
    const Bytes tags = Master(mkv::kTags, stats(11, "33500"), stats(22, "999"), stats(33, "70000"), stats(44, "oops"),
                              stats(55, "24000"), stats(66, "1"));
    const Loaded p = Load(File(Info().Append(tracks).Append(tags)));
    ASSERT_TRUE(p.ok());
    ASSERT_EQ(p.StreamCount(), 5u);
    EXPECT_EQ(p.Format(0).format.audio.bitRate, 33500u);
    // 16 * 2 * 48000 = 1536000, and the tag's 999 is not used.
    EXPECT_EQ(p.Format(1).format.audio.bitRate, 1536000u);  // PCM keeps its own
    EXPECT_EQ(p.Format(2).format.audio.bitRate, 64000u);    // the codec private data first
    EXPECT_EQ(p.Format(3).format.audio.bitRate, 0u);        // not a number
    EXPECT_EQ(p.Format(4).format.audio.bitRate, 24000u);
    EXPECT_EQ(p.Stream(4).format.audio.bitRate, 24000u);
    // The last audio track has its rate from a tag, so the attribute must take its value after the
    // tags have been applied.
    EXPECT_EQ(p.U32(KeyAudioBitRate), 24000u);
}

// A SimpleBlock of one frame (or of laced frames: the lacing header as
// given, then the frame).
Bytes SimpleBlock(uint8_t track, uint8_t flags, const Bytes& lacing, const Bytes& frame) {
    // The track number is a size-coded number of one byte, 0x80 with the number in the lower seven
    // bits, so track 2 is 0x82 and larger numbers than seven bits hold do not fit. A relative time
    // of two bytes and the flags follow; the lacing passed in must match the lacing bits in the
    // flags.
    return Element(0xA3, Bytes().U8(static_cast<uint8_t>(0x80 | track)).BE16(0).U8(flags).Append(lacing).Append(frame));
}

// MP3 and AC-3 tracks without statistics tags take the bit rate of their
// first frame in the first Cluster, whatever the lacing and whether the
// block stands in a BlockGroup; other codecs, or a Cluster far from the
// Tracks, give none.
TEST(MkvBlocks, FirstFrameHeadersGiveTheBitRateOfMp3AndAc3) {
    const Bytes audio = Bytes().Append(Float4(mkv::kSamplingFrequency, 48000.0f)).Append(UInt(mkv::kChannels, 2));
    // Blocks name their track by its number, so the entry needs one, where tests without blocks
    // can do without.
    const auto entry = [&](const char* codecId, uint64_t number) {
        return Master(mkv::kTrackEntry, UInt(mkv::kTrackNumber, number), UInt(mkv::kTrackType, mkv::kTrackAudio),
                      Str(mkv::kCodecId, codecId), Element(mkv::kAudio, audio));
    };
    const Bytes mp3 = Bytes().BE32(0xFFFB9400).Zeros(8);          // MPEG-1 Layer III, 128 kbit/s, 48 kHz
    const Bytes ac3 = Bytes().BE16(0x0B77).BE16(0).U8(0x14).U8(0x40).U8(0x40).U8(0).Zeros(8);  // 192 kbit/s
    const Bytes tracks = Tracks(entry("A_MPEG/L3", 1), entry("A_AC3", 2), entry("A_AAC", 3));
    // A lacing header gives the frame count less one, then the sizes. Xiph 2, 255, 10, 40 means
    // three frames of 265, 40 and the rest; EBML 2, 0x8A, 0xBF means 10, a difference of 0 and the
    // rest; fixed lacing has just the count. The first frame starts behind these bytes, so reading
    // from the wrong place would find no frame header. The sizes exceed the bytes given here, and
    // the header of the first frame is enough.
    const struct {
        const char* name;
        Bytes cluster;
        uint32_t mp3Rate, ac3Rate;
    } cases[] = {
        {"simpleBlocks",
         Master(mkv::kCluster, UInt(0xE7, 0), SimpleBlock(3, 0x80, {}, Bytes{0x21, 0x10}), SimpleBlock(1, 0x80, {}, mp3),
                SimpleBlock(2, 0x80, {}, ac3)),
         128000, 192000},
        {"xiphLacingAndBlockGroup",
         Master(mkv::kCluster, UInt(0xE7, 0), SimpleBlock(1, 0x82, Bytes{2, 255, 10, 40}, mp3),
                Master(0xA0, Element(0xA1, Bytes().U8(0x82).BE16(0).U8(0x00).Append(ac3)))),
         128000, 192000},
        {"ebmlAndFixedLacing",
         Master(mkv::kCluster, SimpleBlock(1, 0x86, Bytes{2, 0x8A, 0xBF}, mp3), SimpleBlock(2, 0x84, Bytes{3}, ac3)),
         128000, 192000},
        {"notAFrameHeader", Master(mkv::kCluster, SimpleBlock(1, 0x80, {}, Bytes().Zeros(12))), 0, 0},
        {"clusterFarAway",
         Bytes().Append(Element(0xEC, Bytes().Zeros(MkvBlocks::kMaxDistance + 16)))
             .Append(Master(mkv::kCluster, SimpleBlock(1, 0x80, {}, mp3))),
         0, 0},
    };
    for (const auto& c : cases) {
        const Loaded p = Load(File(Info().Append(tracks).Append(c.cluster)));
        ASSERT_EQ(p.StreamCount(), 3u) << c.name;
        EXPECT_EQ(p.Format(0).format.audio.bitRate, c.mp3Rate) << c.name;
        EXPECT_EQ(p.Format(1).format.audio.bitRate, c.ac3Rate) << c.name;
        // The AAC track has a block in the first case too, and still gets no rate from it.
        EXPECT_EQ(p.Format(2).format.audio.bitRate, 0u) << c.name;
        EXPECT_EQ(p.U32(KeyAudioBitRate), 0u) << c.name;  // the last audio track's
    }
    // The statistics tag wins and the blocks are not read for that track.
    const Bytes tagged = Tracks(Master(mkv::kTrackEntry, UInt(mkv::kTrackNumber, 1), UInt(mkv::kTrackUid, 9),
                                       UInt(mkv::kTrackType, mkv::kTrackAudio), Str(mkv::kCodecId, "A_MPEG/L3"),
                                       Element(mkv::kAudio, audio)));
    const Bytes tags = Master(mkv::kTags, Tag(UInt(mkv::kTagTrackUid, 9), SimpleTag("BPS", "100000")));
    // The block carries the 128 kbit/s frame from above, so 100000 can come just from the tag.
    const Loaded p = Load(File(Info().Append(tagged).Append(tags).Append(Master(mkv::kCluster, SimpleBlock(1, 0x80, {}, mp3)))));
    EXPECT_EQ(p.Format(0).format.audio.bitRate, 100000u);
    EXPECT_EQ(p.U32(KeyAudioBitRate), 100000u);
}

TEST(MkvTags, SegmentTitleWinsOverTheTitleTag) {
    // Both places give a title. The one in the Info describes the whole Segment and wins, although
    // the tag targets the file as well.
    const Bytes info = Info(Bytes(Float8(mkv::kDuration, 10.0)).Append(Str(mkv::kTitle, "Segment title")));
    const Bytes tags = Master(mkv::kTags, Tag(Bytes(), SimpleTag("TITLE", "Tag title")));
    const Loaded p = Load(File(Bytes(info).Append(Tracks(StereoAudio48k())).Append(tags)));
    EXPECT_EQ(p.Text(KeyTitle), "Segment title");
    EXPECT_FALSE(p.Has(KeyArtist));
}

TEST(MkvTags, TagsAfterTheMediaDataAreReachedOnlyThroughTheSeekHead) {
    const Bytes info = Info();
    const Bytes tracks = Tracks(StereoAudio48k());
    const Bytes cluster = Master(mkv::kCluster, UInt(0xE7, 0));
    const Bytes tags = Master(mkv::kTags, Tag(Bytes(), SimpleTag("ARTIST", "Late")));
    // Built with zeros to learn its size, since the positions it will hold depend on it. This
    // needs entries whose size does not change with the position.
    const size_t seekHeadSize = Master(mkv::kSeekHead, Seek(mkv::kInfo, 0), Seek(mkv::kTracks, 0), Seek(mkv::kTags, 0)).size();
    const uint64_t infoAt = seekHeadSize;
    // The tags come last, behind a Cluster. As the SeekHead opens the Segment, each position is
    // the sum of the sizes in front of it.
    const uint64_t tagsAt = infoAt + info.size() + tracks.size() + cluster.size();
    const Bytes seekHead = Master(mkv::kSeekHead, Seek(mkv::kInfo, infoAt), Seek(mkv::kTracks, infoAt + info.size()),
                                  Seek(mkv::kTags, tagsAt));
    // The same elements serve both checks, once behind the SeekHead and once alone, so the
    // SeekHead is the one difference between them.
    const Bytes rest = Bytes(info).Append(tracks).Append(cluster).Append(tags);
    EXPECT_EQ(Load(File(Bytes(seekHead).Append(rest))).Text(KeyArtist), "Late");
    // Without the SeekHead the walk stops at the first Cluster.
    EXPECT_FALSE(Load(File(rest)).Has(KeyArtist));
}

// ---- bad input -----------------------------------------------------------------

TEST(MkvBadInput, NotMatroska) {
    const struct {
        const char* name;
        Bytes bytes;
        // The media type is set once the header is taken for Matroska, before the Segment is
        // looked for. A later failure leaves it in place, even for a file cut within the header,
        // while another document type leaves it 0.
        bool typeSet;  // attribute 1 = 520 after the failure
    } cases[] = {
        {"empty", Bytes(), false},
        {"riff", Bytes().Text("RIFF").LE32(4).Text("AVI "), false},
        {"otherDocType", File(Info().Append(Tracks(VideoEntry())), "notmatroska"), false},
        {"noSegment", EbmlHead(), true},
        {"segmentTooFar", EbmlHead().Append(Element(0xEC, Bytes().Zeros(400))).Append(File(Info().Append(Tracks(VideoEntry())))),
         true},
        {"noTracks", File(Info()), true},
        {"noInfo", File(Tracks(VideoEntry())), true},
        {"cutHeader", Bytes{0x1A, 0x45, 0xDF, 0xA3, 0x88}, true},
    };
    for (const auto& c : cases) {
        const Loaded p = Load(c.bytes);
        EXPECT_EQ(p.result, ZAN_E_FAIL) << c.name;
        // The attribute exists after a failure as well, with 0 for an unknown type.
        EXPECT_EQ(p.U32(KeyMediaType), c.typeSet ? uint32_t{MediaMatroska} : 0u) << c.name;
    }
    // The document type webm is accepted like matroska, in contrast to the row with another type.
    EXPECT_TRUE(Load(File(Info().Append(Tracks(VideoEntry())), "webm")).ok());
}

TEST(MkvBadInput, HostileSizesAreClampedToTheirParent) {
    // Each row is a whole file; none may crash, read outside the file or
    // allocate by a size from it, and the parts that fit are still read.
    const Bytes tracks = Tracks(VideoEntry());
    // A size with all value bits set, which ends up clamped to the end of the parent. An element
    // that carries it takes in its later siblings.
    const Bytes allOnes = UnknownSize();
    // Success and stream count are separate answers. Where an oversized SeekHead or Cluster
    // swallows the Tracks, loading fails. Where just a track is damaged, the file loads without
    // it: a codec identifier that runs to the end of its entry hides the rest of that entry, and a
    // bad identifier ends the Tracks. Where the oversized element is the last one, clamping loses
    // nothing, and the track is listed.
    const struct {
        const char* name;
        Bytes bytes;
        bool ok;
        uint32_t streams;
    } cases[] = {
        {"seekHeadOfAllOnes", File(Element(mkv::kSeekHead, allOnes, Seek(mkv::kInfo, 0)).Append(Info()).Append(tracks)), false,
         0},
        {"unknownSizeSegment",
         EbmlHead().Append(Element(mkv::kSegment, allOnes, Info().Append(tracks).Append(Master(mkv::kCluster, UInt(0xE7, 0))))),
         true, 1},
        {"seekPositionPastTheEnd", File(Master(mkv::kSeekHead, Seek(mkv::kInfo, ~uint64_t{0} - 5), Seek(mkv::kTracks, 1ull << 62)).Append(Info()).Append(tracks)),
         true, 1},
        {"codecIdOf2To40Bytes",
         SimpleFile(Element(mkv::kTracks, Master(mkv::kTrackEntry, UInt(mkv::kTrackType, 1),
                                                  Element(mkv::kCodecId, Size(1ull << 40, 8), Bytes().Text("V_MPEG2"))))),
         true, 0},
        {"trackEntryPastTracks",
         SimpleFile(Element(mkv::kTracks, Element(mkv::kTrackEntry, Size(5000, 2), Bytes(VideoEntry()).Zeros(3)))), true, 0},
        {"tracksPastTheFile", File(Info().Append(Element(mkv::kTracks, Size(1ull << 50, 8), VideoEntry()))), true, 1},
        {"videoPastItsEntry",
         SimpleFile(Tracks(Master(mkv::kTrackEntry, UInt(mkv::kTrackType, 1), Element(mkv::kVideo, Size(1000, 2), UInt(mkv::kPixelWidth, 9))))),
         true, 1},
        {"fiveByteIdInTracks", SimpleFile(Element(mkv::kTracks, Bytes{0x08, 0x01, 0x02, 0x03, 0x04, 0x81, 0x00}.Append(VideoEntry()))),
         true, 0},
        {"codecPrivateOfAllOnes",
         SimpleFile(Tracks(Master(mkv::kTrackEntry, UInt(mkv::kTrackType, 1), Str(mkv::kCodecId, "V_MS/VFW/FOURCC"),
                                  Master(mkv::kVideo, UInt(mkv::kPixelWidth, 9)), Element(mkv::kCodecPrivate, allOnes, Bytes().Zeros(12))))),
         true, 1},
        {"unknownSizeCluster", File(Info().Append(Element(mkv::kCluster, allOnes, Bytes().Zeros(64))).Append(tracks)), false, 0},
    };
    for (const auto& c : cases) {
        const Loaded p = Load(c.bytes);
        EXPECT_EQ(p.ok(), c.ok) << c.name;
        EXPECT_EQ(p.StreamCount(), c.streams) << c.name;
    }
}

TEST(MkvBadInput, TenThousandTrackEntriesAreCapped) {
    Bytes entries;
    for (int i = 0; i < 10000; ++i) entries.Append(StereoAudio48k());
    const Loaded p = Load(SimpleFile(Element(mkv::kTracks, entries)));
    ASSERT_TRUE(p.ok());
    // The surplus entries are dropped and the file still loads; the count is the parser's own
    // limit, so the test follows a change to it.
    EXPECT_EQ(p.StreamCount(), MkvParser::kMaxTracks);
}

TEST(MkvBadInput, EveryCutOfAFileEndsCleanly) {
    const Bytes tags = Master(mkv::kTags, Tag(Bytes(), SimpleTag("TITLE", "T")));
    const Bytes seekHead = Master(mkv::kSeekHead, Seek(mkv::kInfo, 0));
    // Holds a SeekHead, Info, two tracks and tags, so that the cuts fall inside each of these.
    const Bytes whole = File(Bytes(seekHead).Append(Info()).Append(Tracks(VideoEntry(), StereoAudio48k())).Append(tags));
    for (size_t n = 0; n < whole.size(); ++n) {
        // The length is passed along because the data contains zero bytes, at which a plain C
        // string would end.
        const Loaded p = Load(Bytes().Text(std::string_view(reinterpret_cast<const char*>(whole.data()), n)));
        // Either outcome is right, depending on whether the cut leaves Info and Tracks to read.
        // What must hold is that a success has the media type and that a cut does not produce
        // extra streams.
        if (p.ok()) {
            EXPECT_EQ(p.U32(KeyMediaType), uint32_t{MediaMatroska});
        }
        EXPECT_LE(p.StreamCount(), 2u);
    }
}

// ---- detector, family row, extensions -------------------------------------------

TEST(MatroskaDetector, EbmlHeaderThenSegment) {
    const Bytes real = File(Info().Append(Tracks(VideoEntry())));
    // The detector needs the Segment's identifier right where the header's size says the header
    // ends. 0xA3 is a size of 0x23, so 35 bytes of filler come before it. A Cluster in that place,
    // a size that leads past the end and a size that cannot be read each give 0.
    const struct {
        const char* name;
        Bytes bytes;
        MediaTypeCode code;
    } cases[] = {
        {"built", real, MediaMatroska},
        {"oneByteSize", Bytes{0x1A, 0x45, 0xDF, 0xA3, 0xA3}.Zeros(0x23).BE32(mkv::kSegment), MediaMatroska},
        {"eightByteSize", Bytes{0x1A, 0x45, 0xDF, 0xA3, 0x01, 0, 0, 0, 0, 0, 0, 2}.Zeros(2).BE32(mkv::kSegment), MediaMatroska},
        {"noSegment", Bytes{0x1A, 0x45, 0xDF, 0xA3, 0x80}.BE32(mkv::kCluster), 0},
        {"sizePastTheEnd", Bytes{0x1A, 0x45, 0xDF, 0xA3, 0x10, 0, 0, 0x10}.BE32(mkv::kSegment), 0},
        {"badSize", Bytes{0x1A, 0x45, 0xDF, 0xA3, 0x00}.BE32(mkv::kSegment), 0},
        {"empty", Bytes(), 0},
        {"ogg", Bytes().Text("OggS").Zeros(30), 0},
    };
    for (const auto& c : cases) {
        MemorySource memory(c.bytes.data(), c.bytes.size());
        SourceHandle handle(&memory);
        // The file name ends in mkv for each row, including those that expect 0, so the extension
        // does not make up for wrong content.
        EXPECT_EQ(DetectMatroska(handle, u"x.mkv"), c.code) << c.name;
    }
}

TEST(MatroskaFamily, RowExtensionsAndFactory) {
    // The extension is compared without regard to case, and video, audio, subtitle and WebM files
    // share one media type.
    for (const char16_t* name : {u"a.mkv", u"a.MKS", u"a.webm", u"a.WebM", u"a.mka"}) {
        EXPECT_EQ(MediaTypeFromExtension(name), MediaMatroska);
    }
    // The type that an extension or the detector gives has to lead to a parser; without a factory
    // in its row the file would be recognised but could not be opened.
    EXPECT_NE(FindParserFactory(MediaMatroska), nullptr);
    EXPECT_EQ(FindDetector(MediaMatroska), &DetectMatroska);
}

}  // namespace
}  // namespace zan
