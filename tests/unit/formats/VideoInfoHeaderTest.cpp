// The video format blocks of DirectShow media types.
#include <gtest/gtest.h>

#include <cstdint>

#include "common/TestSupport.h"
#include "formats/VideoInfoHeader.h"
#include "io/MemorySource.h"

namespace zan {
namespace {

using zantest::Bytes;

// Parses hand-built format blocks and checks the picture size, rates, aspect and sequence header
// read from them. Read puts the bytes behind a memory source and runs the reader in the layout the
// caller names, since the blocks themselves do not say which one they have. BitmapHeader supplies
// the part that the layouts share, and the frame rate cases skip the bytes and set the time per
// frame directly.
std::optional<VideoInfoHeader> Read(const Bytes& b, VideoInfoLayout layout) {
    MemorySource memory(b.vec());
    SourceHandle handle(&memory);
    ByteView view(handle);
    return ReadVideoInfoHeader(view, layout);
}

// Comes to the 40 bytes that its first field states: 16 up to the compression code, 4 of fourcc
// and 20 of zeros. A fourcc of another length would shift whatever is appended after it.
Bytes BitmapHeader(int32_t width, int32_t height, std::string_view fourcc) {
    return Bytes().LE32(40).LE32(static_cast<uint32_t>(width)).LE32(static_cast<uint32_t>(height)).LE16(1).LE16(24)
        .Text(fourcc).Zeros(20);
}

struct RateCase {
    uint64_t timePerFrame;
    double rate;
};

class VideoInfoFrameRate : public ::testing::TestWithParam<RateCase> {};

TEST_P(VideoInfoFrameRate, TelevisionRatesAreExact) {
    VideoInfoHeader h;
    h.timePerFrame = GetParam().timePerFrame;
    EXPECT_DOUBLE_EQ(h.FrameRate(), GetParam().rate) << GetParam().timePerFrame;
}

// Times count units of 100 ns, so 400000 gives 10000000 / 400000 = 25. 333666 and 333667 are the
// two roundings of one television rate and both give the exact fraction; 333333 stays a plain
// quotient, and 0 gives 0 instead of a division.
INSTANTIATE_TEST_SUITE_P(Times, VideoInfoFrameRate,
                         ::testing::Values(RateCase{400000, 25.0}, RateCase{333666, 30000.0 / 1001},
                                           RateCase{333667, 30000.0 / 1001}, RateCase{417083, 24000.0 / 1001},
                                           RateCase{208541, 48000.0 / 1001}, RateCase{208542, 48000.0 / 1001}, RateCase{166833, 60000.0 / 1001},
                                           RateCase{333333, 10000000.0 / 333333}, RateCase{0, 0.0}));

TEST(VideoInfoHeader, VersionOneAndTwoLayouts) {
    const Bytes v1 = Bytes().Zeros(32).LE32(800000).LE32(0).LE64(400000).Append(BitmapHeader(352, -288, "XVID"));
    const auto a = Read(v1, VideoInfoLayout::VideoInfo);
    ASSERT_TRUE(a.has_value());
    EXPECT_EQ(a->width, 352u);
    EXPECT_EQ(a->height, 288u) << "a top-down picture's negative height";
    EXPECT_EQ(a->bitRate, 800000u);
    EXPECT_EQ(a->compression, 0x44495658u);
    EXPECT_EQ(a->aspectX, 0u);

    // INT32_MIN has no positive int32_t counterpart, so its magnitude, 2147483648, needs the
    // unsigned width.
    const Bytes v2 = Bytes().Zeros(32).LE32(0).LE32(0).LE64(0).Zeros(8).LE32(16).LE32(9).Zeros(8)
        .Append(BitmapHeader(INT32_MIN, 1080, "H264")).LE32(0).LE32(6).LE32(100).LE32(40).LE32(0).Text("abcdef");
    const auto b = Read(v2, VideoInfoLayout::Mpeg2Video);
    ASSERT_TRUE(b.has_value());
    EXPECT_EQ(b->width, 2147483648u);
    EXPECT_EQ(b->aspectX, 16u);
    EXPECT_EQ(b->aspectY, 9u);
    EXPECT_EQ(b->profile, 100u);
    EXPECT_EQ(b->level, 40u);
    EXPECT_EQ(b->sequenceHeader.size(), 6u);

    EXPECT_FALSE(Read(Bytes().Zeros(60), VideoInfoLayout::VideoInfo2).has_value()) << "cut in the bitmap header";
    // The sequence header claims 0xFFFFFFFF bytes and none follow.
    const Bytes cut = Bytes().Zeros(32).LE32(0).LE32(0).LE64(0).Zeros(24).Append(BitmapHeader(1, 1, "MPG2")).LE32(0)
        .LE32(0xFFFFFFFF);
    const auto c = Read(cut, VideoInfoLayout::Mpeg2Video);
    ASSERT_TRUE(c.has_value()) << "the picture is whole; the sequence header is not there";
    EXPECT_TRUE(c->sequenceHeader.empty());
}

}  // namespace
}  // namespace zan
