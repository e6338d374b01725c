// Decoding of movie, track, media and handler headers, and the time and
// duration conversions.
#include <gtest/gtest.h>

#include "unit/mp4/Mp4BoxBuilder.h"
#include "parsers/mp4/Mp4Headers.h"

namespace zan {
namespace {

using namespace zan::test;

// The decoders take a payload without its box header, so the 8 bytes of size and type are dropped;
// the box must hold at least those 8.
Bytes PayloadOf(const Bytes& box) { return Bytes(box.begin() + 8, box.end()); }

struct HandlerCase {
    const char* label;
    // The raw bytes after the handler box's fixed fields, with the count byte or NUL as the case
    // wants it.
    Bytes name;
    std::string expected;
};

class HandlerName : public ::testing::TestWithParam<HandlerCase> {};

TEST_P(HandlerName, IsReadInTheFormTheBoxUses) {
    const Bytes payload = PayloadOf(Hdlr("vide", GetParam().name));
    // The fixed fields before the name take 24 bytes, so the last argument is the number of bytes
    // left for the name.
    const HandlerInfo info = DecodeHandler(payload.data(), payload.size(), payload.size() - 24);
    EXPECT_EQ(info.type, 0x76696465u);
    EXPECT_EQ(info.name, GetParam().expected);
}

// In "short_count" the byte 3 is followed by 9 bytes, so it stays in the name as its first
// character. The expected literal is split because "\x03a" would be read as one longer hex escape.
INSTANTIATE_TEST_SUITE_P(
    IsoAndQuickTime, HandlerName,
    ::testing::Values(
        // ISO: NUL-terminated. 'V' (86) is no count for the 13 bytes left.
        HandlerCase{"iso", IsoName("VideoHandler"), "VideoHandler"},
        HandlerCase{"iso_no_nul", Text("VideoHandler"), "VideoHandler"},
        // QuickTime: counted, with or without a trailing NUL.
        HandlerCase{"counted", CountedName("VideoHandler"), "VideoHandler"},
        HandlerCase{"counted_nul", Cat(CountedName("Apple Video Media Handler"), Zeros(1)),
                    "Apple Video Media Handler"},
        HandlerCase{"counted_empty", Bytes{0}, ""},
        // A count byte that does not fit what is left is text.
        HandlerCase{"short_count", Cat(Bytes{3}, Text("abcdefgh"), Zeros(1)), "\x03" "abcdefgh"},
        HandlerCase{"nothing", Bytes{}, ""}),
    [](const auto& info) { return std::string(info.param.label); });

TEST(Mp4Headers, HandlerNameIsCutAt255Bytes) {
    // The first byte, 'a' (97), does not match the 300 bytes after it, so this is read as text and
    // not as a counted name.
    const Bytes payload = PayloadOf(Hdlr("soun", Cat(Text(std::string(300, 'a')), Zeros(1))));
    const HandlerInfo info = DecodeHandler(payload.data(), payload.size(), payload.size() - 24);
    EXPECT_EQ(info.name.size(), 255u);
}

TEST(Mp4Headers, MovieHeaderVersion0And1) {
    const Bytes v0 = PayloadOf(Mvhd(600, 6000, 100, 200));
    MovieHeader h;
    ASSERT_TRUE(DecodeMovieHeader(v0.data(), v0.size(), &h));
    EXPECT_EQ(h.version, 0);
    EXPECT_EQ(h.creationTime, 100u);
    EXPECT_EQ(h.modificationTime, 200u);
    EXPECT_EQ(h.timeScale, 600u);
    EXPECT_EQ(h.duration, 6000u);

    // Duration and creation time need more than 32 bits: cut to 32, the duration would read 0.
    const Bytes v1 = PayloadOf(MvhdV1(90000, 0x1'0000'0000ull, 0x1'2345'6789ull, 7));
    ASSERT_TRUE(DecodeMovieHeader(v1.data(), v1.size(), &h));
    EXPECT_EQ(h.version, 1);
    EXPECT_EQ(h.creationTime, 0x1'2345'6789ull);
    EXPECT_EQ(h.modificationTime, 7u);
    EXPECT_EQ(h.timeScale, 90000u);
    EXPECT_EQ(h.duration, 0x1'0000'0000ull);
    // A version 1 header cut to the version 0 length is refused.
    EXPECT_FALSE(DecodeMovieHeader(v1.data(), 100, &h));
}

TEST(Mp4Headers, TrackAndMediaHeaderVersion1) {
    const Bytes t0 = PayloadOf(Tkhd(0, 1920, 1080));
    const Bytes t1 = PayloadOf(TkhdV1(0x0100, 0, 0));
    TrackHeader th;
    ASSERT_TRUE(DecodeTrackHeader(t0.data(), t0.size(), &th));
    EXPECT_EQ(th.volumeWord, 0u);
    // Width and height are 16.16 fixed point; the upper half is the whole pixels.
    EXPECT_EQ(th.width >> 16, 1920u);
    EXPECT_EQ(th.height >> 16, 1080u);
    ASSERT_TRUE(DecodeTrackHeader(t1.data(), t1.size(), &th));
    // The 16-bit volume 0x0100 sits in the upper half of the word.
    EXPECT_EQ(th.volumeWord, 0x01000000u);
    EXPECT_EQ(th.width, 0u);

    const Bytes m1 = PayloadOf(MdhdV1(48000, 0x2'0000'0000ull));
    MediaHeader mh;
    ASSERT_TRUE(DecodeMediaHeader(m1.data(), m1.size(), &mh));
    EXPECT_EQ(mh.timeScale, 48000u);
    EXPECT_EQ(mh.duration, 0x2'0000'0000ull);
}

TEST(Mp4Headers, TimesAreShiftedTo1970AndByTheZone) {
    EXPECT_EQ(FileTimeToReported(kMp4EpochTo1970, 0), 0u);
    EXPECT_EQ(FileTimeToReported(kMp4EpochTo1970 + 1000, 60), 1000u + 3600u);
    EXPECT_EQ(FileTimeToReported(kMp4EpochTo1970 + 1000, -120), 1000u - 7200u);
    // The write-back form is the inverse: v = 0, 60 minutes west.
    EXPECT_EQ(ReportedToFileTime(0, 60), 2082844800u - 3600u);
    // The largest value makes the shift to 1904 pass 32 bits, and the round trip must still return
    // it.
    for (uint32_t v : {0u, 1577934245u, 0xFFFFFFFFu}) {
        EXPECT_EQ(FileTimeToReported(ReportedToFileTime(v, -330), -330), v);
    }
}

TEST(Mp4Headers, DurationInMillisecondsDoesNotOverflow) {
    // 250000 / 25000 is 10 s; 1/3 s is cut to 333 ms, not rounded.
    EXPECT_EQ(DurationToMs(250000, 25000), 10000u);
    EXPECT_EQ(DurationToMs(1, 3), 333u);
    // 2^62 units at 1 unit per second: the low 32 bits of the exact value.
    const uint64_t big = 1ull << 62;
    // 1000 is 8 * 125, so the exact product is 125 * 2^65; its low 64 bits are zero and the
    // expected value is 0.
    EXPECT_EQ(DurationToMs(big, 1), static_cast<uint32_t>(big * 1000));
}

}  // namespace
}  // namespace zan
