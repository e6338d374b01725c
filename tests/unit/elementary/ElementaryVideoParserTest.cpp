// Elementary video streams: IVF headers, Y4M streams, H.264 and HEVC byte
// streams (their sequence parameter sets, VUI clocks and colour), frame
// counts where they are cheap, the detector.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

#include "common/Harness.h"
#include "io/CodecIds.h"
#include "io/MemorySource.h"
#include "parsers/elementary/ElementaryVideoParser.h"
#include "unit/elementary/ElementaryTestSupport.h"

namespace zan {
namespace {

using namespace elementarytest;
using zantest::Bytes;

// Feeds the elementary video parser small IVF, Y4M, H.264 and HEVC files from the fixture builders
// and compares the facts it reports with the values that went in. Each format has a table of good
// streams or a test of its own, followed by damaged ones that must either be refused or load
// without the facts that can't be known. The detector is run on the same kinds of bytes, and
// sparse 4 GiB files bound how much is read. StreamFact reads a fact of stream 0 and gives 9999
// for a missing key, a value no test expects, so absence shows up as a mismatch.
uint32_t StreamFact(const zantest::Loaded<ElementaryVideoParser>& p, uint32_t block) {
    return p.U32(ZAN_ITEM_KEY(block, 0)).value_or(9999);
}

// ---- IVF -----------------------------------------------------------------

struct IvfCase {
    const char* name;
    const char* fourcc;
    uint32_t rate, scale, frames;
    const char* codecName;
    double frameRate;
    uint32_t durationMs;
};

void PrintTo(const IvfCase& c, std::ostream* os) { *os << c.name; }

class Ivf : public ::testing::TestWithParam<IvfCase> {};

TEST_P(Ivf, HeaderGivesCodecSizeRateAndDuration) {
    const IvfCase& c = GetParam();
    Bytes file = IvfHeader(c.fourcc, 640, 360, c.rate, c.scale, c.frames);
    // Three frames whatever the header says, so the rows with a count show that the header's
    // number is used, and the row with 0 shows the walk.
    for (uint32_t i = 0; i < 3; ++i) file.Append(IvfFrame(100, i));
    const auto ivf = zantest::Load<ElementaryVideoParser>(file, u"clip.ivf");
    ASSERT_TRUE(ivf.ok());
    EXPECT_EQ(ivf.U32(KeyMediaType), MediaVideoStream);
    ASSERT_EQ(ivf.StreamCount(), 1u);
    EXPECT_EQ(zantest::CodecName(ivf.Stream(0)), c.codecName);
    EXPECT_EQ(ivf.Stream(0).format.video.width, 640u);
    EXPECT_EQ(ivf.Stream(0).format.video.height, 360u);
    EXPECT_DOUBLE_EQ(ivf.Stream(0).format.video.frameRate, c.frameRate);
    EXPECT_EQ(ivf.Duration(), c.durationMs);
    // A header count of 0 means unknown, and then the three frames in the file are counted.
    EXPECT_EQ(ivf.U32(KeyFrameCount), c.frames == 0 ? 3u : c.frames);
}

// Duration is frames * scale / rate, cut to whole milliseconds: 12 * 1001 / 30000 s is 400.4 ms,
// so 400, and 10 / 24 s is 416.7 ms, so 416. The row without a count has three frames of 40 ms.
INSTANTIATE_TEST_SUITE_P(
    Headers, Ivf,
    ::testing::Values(IvfCase{"Vp8", "VP80", 25, 1, 10, "VP8", 25.0, 400},
                      IvfCase{"Vp9Ntsc", "VP90", 30000, 1001, 12, "VP9", 30000.0 / 1001, 400},
                      IvfCase{"Av1", "AV01", 24, 1, 10, "AV1", 24.0, 416},
                      IvfCase{"NoCountWalksTheFrames", "VP80", 25, 1, 0, "VP8", 25.0, 120},
                      IvfCase{"OtherFourcc", "MJPG", 10, 1, 5, "Motion JPEG", 10.0, 500}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(ElementaryVideoParser, IvfFrameWalkStopsAtAFrameLongerThanTheFile) {
    Bytes file = IvfHeader("VP90", 64, 48, 25, 1, 0).Append(IvfFrame(10, 0));
    // The second frame header starts at 54, after 32 bytes of file header and a frame of 12 + 10.
    // Its end is 66 + 0xFFFFFFF0, which in 32 bits would wrap to 50, before the frame itself, so
    // the walk needs 64-bit positions to see that the frame runs past the file.
    file.LE32(0xFFFFFFF0).LE64(1);
    const auto ivf = zantest::Load<ElementaryVideoParser>(file);
    ASSERT_TRUE(ivf.ok());
    EXPECT_EQ(ivf.U32(KeyFrameCount), 1u);
    EXPECT_EQ(ivf.Duration(), 40u);
}

TEST(ElementaryVideoParser, IvfWithoutTimeBaseHasNoDuration) {
    // Rate and scale are both 0, so a duration worked out from the 10 frames would divide by zero.
    const auto ivf = zantest::Load<ElementaryVideoParser>(IvfHeader("VP80", 64, 48, 0, 0, 10));
    ASSERT_TRUE(ivf.ok());
    EXPECT_EQ(ivf.Duration(), 0u);
    // The key has to be absent, not present with the value 0.
    EXPECT_FALSE(ivf.Has(KeyDuration));
}

// ---- Y4M -----------------------------------------------------------------

struct Y4mCase {
    const char* name;
    const char* line;
    // Must be the true size of one picture in the layout that the line names, since the fixture
    // writes this many bytes after each FRAME line and the count has to come to 5.
    size_t frameBytes;
    uint32_t width, height;
    double frameRate;
    uint32_t bitDepth;
    uint32_t aspectX, aspectY;
    const char* chroma;
};

void PrintTo(const Y4mCase& c, std::ostream* os) { *os << c.name; }

class Y4mStreams : public ::testing::TestWithParam<Y4mCase> {};

TEST_P(Y4mStreams, StreamLineAndFrameCount) {
    const Y4mCase& c = GetParam();
    const auto y4m = zantest::Load<ElementaryVideoParser>(Y4m(c.line, c.frameBytes, 5));
    ASSERT_TRUE(y4m.ok());
    ASSERT_EQ(y4m.StreamCount(), 1u);
    const ZanStreamInfo v = y4m.Stream(0);
    EXPECT_EQ(zantest::CodecName(v), "Uncompressed");
    EXPECT_EQ(v.format.video.width, c.width);
    EXPECT_EQ(v.format.video.height, c.height);
    EXPECT_DOUBLE_EQ(v.format.video.frameRate, c.frameRate);
    // The A parameter is the shape of a pixel, while the expected value is the shape of the
    // picture: 64x48 with A1:1 gives 4:3, and 16x16 with A10:11 gives 10:11. Without the parameter
    // both numbers are 0.
    EXPECT_EQ(v.format.video.aspectX, c.aspectX);
    EXPECT_EQ(v.format.video.aspectY, c.aspectY);
    EXPECT_EQ(y4m.U32(KeyFrameCount), 5u);
    // The cast drops the fraction: five frames at 30000/1001 last 166.8 ms, expected as 166.
    EXPECT_EQ(y4m.Duration(), static_cast<uint32_t>(5000 / c.frameRate));
    EXPECT_EQ(StreamFact(y4m, ZAN_KeyBitDepth), c.bitDepth);
    EXPECT_EQ(y4m.Text(ZAN_ITEM_KEY(ZAN_KeyChromaSubsampling, 0)), c.chroma);
}

// Chroma planes round up for odd sizes: 5x3 in 4:2:0 has 15 luma bytes and two planes of 3x2, 27
// in all. Ten-bit samples take two bytes each, and the alpha row has four full planes, 4 * 256 =
// 1024.
INSTANTIATE_TEST_SUITE_P(
    Chromas, Y4mStreams,
    ::testing::Values(Y4mCase{"Default420", "YUV4MPEG2 W64 H48 F25:1 Ip A1:1", 64 * 48 * 3 / 2, 64, 48, 25.0, 8, 4, 3, "4:2:0"},
                      Y4mCase{"Odd420", "YUV4MPEG2 W5 H3 F25:1 C420mpeg2", 15 + 2 * 3 * 2, 5, 3, 25.0, 8, 0, 0, "4:2:0"},
                      Y4mCase{"Deep422", "YUV4MPEG2 W32 H24 F30000:1001 Ip A1:1 C422p10 XYSCSS=422P10", 32 * 24 * 2 * 2,
                              32, 24, 30000.0 / 1001, 10, 4, 3, "4:2:2"},
                      Y4mCase{"Mono", "YUV4MPEG2 W16 H16 F10:1 Cmono", 256, 16, 16, 10.0, 8, 0, 0, "4:0:0"},
                      Y4mCase{"Alpha", "YUV4MPEG2 W16 H16 F10:1 A10:11 C444alpha", 1024, 16, 16, 10.0, 8, 10, 11, "4:4:4"},
                      Y4mCase{"Sixteen411", "YUV4MPEG2 W16 H4 F50:1 C411", 64 + 2 * 16, 16, 4, 50.0, 8, 0, 0, "4:1:1"}),
    [](const auto& info) { return std::string(info.param.name); });

struct BadY4m {
    const char* name;
    Bytes file;
    // When this is false, the duration field below is not looked at.
    bool loads;
    bool duration;
};

void PrintTo(const BadY4m& c, std::ostream* os) { *os << c.name; }

class Y4mDamage : public ::testing::TestWithParam<BadY4m> {};

TEST_P(Y4mDamage, FailsOrGivesNoDuration) {
    const auto y4m = zantest::Load<ElementaryVideoParser>(GetParam().file);
    EXPECT_EQ(y4m.ok(), GetParam().loads);
    if (GetParam().loads) {
        EXPECT_EQ(y4m.Has(KeyDuration), GetParam().duration);
    }
}

// A size of 99999999999 does not fit 32 bits and is refused. 4000000000 does fit, but 4000000000 *
// 4000000000 * 3 / 2 is about 2.4e19, more than 64 bits hold, so that stream loads without a
// duration. Parameters on a FRAME line make the step between frames differ from the plain 6 bytes
// plus picture, so no count is derived. Seven stray bytes after the third frame do not cost the
// duration.
INSTANTIATE_TEST_SUITE_P(
    Streams, Y4mDamage,
    ::testing::Values(BadY4m{"NoNewline", Bytes().Text("YUV4MPEG2 W64 H48").Fill(5000, 'x'), false, false},
                      BadY4m{"NoHeight", Y4m("YUV4MPEG2 W64 F25:1", 10, 1), false, false},
                      BadY4m{"HugeWidth", Y4m("YUV4MPEG2 W99999999999 H48", 10, 1), false, false},
                      BadY4m{"NoRate", Y4m("YUV4MPEG2 W4 H4", 24, 3), true, false},
                      BadY4m{"UnknownChroma", Y4m("YUV4MPEG2 W4 H4 F25:1 Cxyz", 24, 3), true, false},
                      BadY4m{"FrameParameters", Bytes().Text("YUV4MPEG2 W4 H4 F25:1\nFRAME Ixyz\n").Zeros(24), true,
                             false},
                      BadY4m{"LastFrameCut", Y4m("YUV4MPEG2 W4 H4 F25:1", 24, 3).Zeros(7), true, true},
                      BadY4m{"HugePicture", Y4m("YUV4MPEG2 W4000000000 H4000000000 F25:1", 24, 1), true, false}),
    [](const auto& info) { return std::string(info.param.name); });

// ---- H.264 and HEVC byte streams -----------------------------------------

TEST(ElementaryVideoParser, H264StreamFromItsSequenceParameterSet) {
    // An access unit delimiter comes first and a picture parameter set last, so the sequence
    // parameter set has to be searched for and is not the first unit.
    Bytes stream = Nal({0x09}, Bytes().U8(0xF0)).Append(H264SpsNal({})).Append(Nal({0x68}, Bytes().U8(0xCE)));
    // Two slices per picture, of which only the first has first_mb_in_slice 0: twelve slices, six
    // pictures.
    for (int i = 0; i < 6; ++i) stream.Append(H264Slice(i == 0, true)).Append(H264Slice(i == 0, false));
    const auto h264 = zantest::Load<ElementaryVideoParser>(stream, u"clip.h264");
    ASSERT_TRUE(h264.ok());
    EXPECT_EQ(h264.U32(KeyMediaType), MediaVideoStream);
    ASSERT_EQ(h264.StreamCount(), 1u);
    const ZanStreamInfo v = h264.Stream(0);
    EXPECT_EQ(zantest::CodecName(v), "H.264");
    EXPECT_EQ(h264.Format(0).codecId, kCodecH264);
    EXPECT_EQ(v.format.video.width, 1920u);
    // The set codes 68 macroblock rows, 1088 lines; the crop of 4 units of two lines each takes
    // off 8.
    EXPECT_EQ(v.format.video.height, 1080u);
    // The H.264 clock ticks once per field, so the rate is 60000 / (2 * 1001). Leaving out the 2
    // would double it and halve the duration below.
    EXPECT_DOUBLE_EQ(v.format.video.frameRate, 30000.0 / 1001);
    EXPECT_EQ(h264.U32(KeyFrameCount), 6u) << "slices that start a picture";
    EXPECT_EQ(h264.Duration(), 200u);
    EXPECT_EQ(h264.U32(KeyH264Profile), 100u);
    EXPECT_EQ(h264.U32(KeyH264Level), 40u);
    EXPECT_EQ(h264.Text(KeyProfileName), "H.264 High@L4.0");
    EXPECT_TRUE(h264.Blob(KeySps).has_value());
    EXPECT_EQ(StreamFact(h264, ZAN_KeyBitDepth), 10u);
    EXPECT_EQ(h264.Text(ZAN_ITEM_KEY(ZAN_KeyChromaSubsampling, 0)), "4:2:0");
    EXPECT_EQ(StreamFact(h264, ZAN_KeyColorPrimaries), 9u);
    EXPECT_EQ(StreamFact(h264, ZAN_KeyColorTransfer), 16u);
    EXPECT_EQ(StreamFact(h264, ZAN_KeyColorMatrix), 9u);
    EXPECT_EQ(StreamFact(h264, ZAN_KeyColorRange), 0u);
    // Follows from the transfer code 16 (PQ) in the VUI.
    EXPECT_EQ(h264.Bool(ZAN_ITEM_KEY(ZAN_KeyHdr, 0)), 1u);
}

TEST(ElementaryVideoParser, HevcStreamWithVuiAfterPredictedReferenceSets) {
    Bytes stream = HevcVps().Append(HevcSpsNal({}));
    // The second slice of each picture has its first payload bit clear, which marks it as a
    // continuation, so ten slices make five pictures.
    for (int i = 0; i < 5; ++i) stream.Append(HevcSlice(i == 0, true)).Append(HevcSlice(false, false));
    const auto hevc = zantest::Load<ElementaryVideoParser>(stream, u"clip.265");
    ASSERT_TRUE(hevc.ok());
    ASSERT_EQ(hevc.StreamCount(), 1u);
    const ZanStreamInfo v = hevc.Stream(0);
    EXPECT_EQ(zantest::CodecName(v), "HEVC");
    EXPECT_EQ(v.format.video.width, 1920u);
    EXPECT_EQ(v.format.video.height, 1080u);
    // HEVC counts whole pictures in its clock: 50 / 1 is the rate as it stands, without the
    // halving of H.264.
    EXPECT_DOUBLE_EQ(v.format.video.frameRate, 50.0);
    EXPECT_EQ(hevc.U32(KeyFrameCount), 5u);
    EXPECT_EQ(hevc.Duration(), 100u);
    EXPECT_EQ(hevc.Text(KeyProfileName), "HEVC Main 10@L4.1");
    EXPECT_EQ(StreamFact(hevc, ZAN_KeyBitDepth), 10u);
    // The VUI comes after the reference picture sets, and those have no length field. If the
    // predicted set were read one bit too short or too long, this code, the range and the clock
    // would all come out wrong.
    EXPECT_EQ(StreamFact(hevc, ZAN_KeyColorTransfer), 18u);
    EXPECT_EQ(StreamFact(hevc, ZAN_KeyColorRange), 1u);
}

TEST(ElementaryVideoParser, StreamWithoutClockHasNoDuration) {
    H264Options o;
    o.vui = false;
    // Profile 66 has no bit depth fields, so the fixture leaves out its depth of 10 and the parser
    // has to fall back to 8.
    o.profile = 66;
    Bytes stream = H264SpsNal(o);
    for (int i = 0; i < 3; ++i) stream.Append(H264Slice(true, true));
    const auto h264 = zantest::Load<ElementaryVideoParser>(stream);
    ASSERT_TRUE(h264.ok());
    EXPECT_EQ(h264.Stream(0).format.video.frameRate, 0.0);
    EXPECT_EQ(h264.Duration(), 0u);
    EXPECT_EQ(h264.U32(KeyFrameCount), 3u);
    EXPECT_EQ(StreamFact(h264, ZAN_KeyBitDepth), 8u);
}

TEST(ElementaryVideoParser, FieldCodedStreamIsNotCounted) {
    H264Options o;
    // With this flag off a coded picture may be a single field, so slices with first_mb_in_slice 0
    // no longer stand for whole frames. The VUI clock is still there; it is the missing count that
    // leaves the duration at 0.
    o.frameMbsOnly = false;
    Bytes stream = H264SpsNal(o);
    for (int i = 0; i < 4; ++i) stream.Append(H264Slice(true, true));
    const auto h264 = zantest::Load<ElementaryVideoParser>(stream);
    ASSERT_TRUE(h264.ok());
    EXPECT_FALSE(h264.Has(KeyFrameCount));
    EXPECT_EQ(h264.Duration(), 0u);
}

struct NotAStream {
    const char* name;
    Bytes bytes;
};

void PrintTo(const NotAStream& c, std::ostream* os) { *os << c.name; }

class ElementaryRefusals : public ::testing::TestWithParam<NotAStream> {};

// Parser and detector both run on the same bytes, so that neither accepts what the other turns
// down.
TEST_P(ElementaryRefusals, NeitherParserNorDetectorTakesIt) {
    const Bytes& b = GetParam().bytes;
    EXPECT_FALSE(zantest::Load<ElementaryVideoParser>(b).ok());
    MemorySource memory(b.vec());
    SourceHandle handle(&memory);
    EXPECT_EQ(DetectElementaryVideo(handle, u""), 0u);
}

// The two MPEG rows begin with the same 00 00 01 prefix as a NAL unit and differ only in the byte
// after it. The set that does not read ends in zero bits, so its next Exp-Golomb number never
// meets the 1 bit that would close its prefix. DKIX is one letter away from the IVF signature.
INSTANTIATE_TEST_SUITE_P(
    Files, ElementaryRefusals,
    ::testing::Values(
        NotAStream{"Mpeg2VideoSequence", Bytes().BE32(0x000001B3).Fill(100, 0x11)},
        NotAStream{"ProgramStreamPack", Bytes().BE32(0x000001BA).Fill(100, 0x44)},
        NotAStream{"SliceWithoutParameterSet", H264Slice(true, true).Append(H264Slice(false, true))},
        NotAStream{"SetThatDoesNotRead", Nal({0x67}, Bytes().U8(100).U8(0).U8(40).Zeros(3))},
        NotAStream{"ZerosOnly", Bytes().Zeros(200)},
        NotAStream{"TextFile", Bytes().Text("DKIX not an ivf file")}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(ElementaryDetector, SignaturesAndStreams) {
    // The HEVC entry has parameter sets and no slice, so the sets alone must be enough. The empty
    // name passed below leaves the bytes as the only evidence.
    for (const Bytes& b : {IvfHeader("VP80", 1, 1, 1, 1, 1), Y4m("YUV4MPEG2 W4 H4 F25:1", 24, 1),
                           H264SpsNal({}).Append(H264Slice(true, true)), HevcVps().Append(HevcSpsNal({}))}) {
        MemorySource memory(b.vec());
        // Built on the address of memory, so it is declared after it and destroyed before it.
        SourceHandle handle(&memory);
        EXPECT_EQ(DetectElementaryVideo(handle, u""), MediaVideoStream);
    }
}

// A 4 GiB byte stream: the head is read for the sequence parameter set;
// the stream is not walked, so it has no frame count and no duration.
TEST(ElementaryVideoParser, FourGigabyteStreamIsItsHead) {
#ifdef _WIN32
    GTEST_SKIP() << "needs a sparse file";
#endif
    constexpr uint64_t kSize = uint64_t{4} << 30;
    Bytes head = H264SpsNal({});
    for (int i = 0; i < 10; ++i) head.Append(H264Slice(true, true));
    zantest::TempDir dir;
    const auto path = dir.WriteSparse("big.h264", head.vec(), kSize);
    if (path.empty()) GTEST_SKIP() << "no sparse file";
    const auto start = std::chrono::steady_clock::now();
    const auto h264 = zantest::LoadFile<ElementaryVideoParser>(path);
    const auto elapsed = std::chrono::steady_clock::now() - start;
    ASSERT_TRUE(h264.ok());
    EXPECT_EQ(h264.Stream(0).format.video.width, 1920u);
    // The ten slices in the head must not be reported as the count of the whole file.
    EXPECT_FALSE(h264.Has(KeyFrameCount));
    EXPECT_EQ(h264.Duration(), 0u);
    EXPECT_LE(h264.SystemReads(), 2u);
    EXPECT_LE(h264.SystemBytes(), 64u * 1024);
    std::printf("[ cost     ] H.264 stream as 4 GiB: %llu reads, %llu bytes, %lld us\n",
                static_cast<unsigned long long>(h264.SystemReads()),
                static_cast<unsigned long long>(h264.SystemBytes()),
                static_cast<long long>(std::chrono::duration_cast<std::chrono::microseconds>(elapsed).count()));
}

// 4 GiB IVF and Y4M files: the IVF header, or the Y4M head and the line of
// the last frame, are all that is read.
TEST(ElementaryVideoParser, FourGigabyteIvfAndY4mAreAFewReads) {
#ifdef _WIN32
    GTEST_SKIP() << "needs a sparse file";
#endif
    constexpr uint64_t kSize = uint64_t{4} << 30;
    // Y4M frames of 64x48 4:2:0 with their lines: a size that is a whole
    // number of frames, with the last frame's line written at its place.
    constexpr uint64_t kStep = 6 + 64 * 48 * 3 / 2;
    const Bytes y4mHead = Y4m("YUV4MPEG2 W64 H48 F25:1", 64 * 48 * 3 / 2, 1);
    // 24 is the length of the stream line with its newline, and kStep is 6 + 4608 = 4614, which
    // gives 930855 frames. The 24 has to be changed along with the text of the line.
    const uint64_t frames = (kSize - 24) / kStep;
    struct Case {
        const char* name;
        Bytes head;
        uint64_t size;
        // Where the last FRAME line is written; 0 means none, since offset 0 belongs to the head.
        uint64_t tailAt;
        uint32_t durationMs;
    };
    // The IVF file has no frames behind its header, so 90000 / 25 s = 3600000 ms can only come
    // from the header. The Y4M size ends exactly on a frame, and 930855 * 40 ms still fits 32
    // bits.
    const Case cases[] = {
        {"big.ivf", IvfHeader("VP90", 1920, 1080, 25, 1, 90000), kSize, 0, 3600000},
        {"big.y4m", y4mHead, 24 + frames * kStep, 24 + (frames - 1) * kStep,
         static_cast<uint32_t>(frames * 40)},
    };
    for (const Case& c : cases) {
        zantest::TempDir dir;
        std::vector<zantest::TempDir::Part> parts = {{0, c.head.vec()}};
        // The rest of the sparse file reads as zeros, so without this part the last frame would
        // have no line for the parser to find.
        if (c.tailAt != 0) parts.push_back({c.tailAt, Bytes().Text("FRAME\n").vec()});
        const auto path = dir.WriteSparse(c.name, c.size, parts);
        // Leaves the whole test, not just this turn of the loop.
        if (path.empty()) GTEST_SKIP() << "no sparse file";
        const auto p = zantest::LoadFile<ElementaryVideoParser>(path);
        ASSERT_TRUE(p.ok()) << c.name;
        EXPECT_EQ(p.Duration(), c.durationMs) << c.name;
        EXPECT_LE(p.SystemReads(), 2u) << c.name;
        EXPECT_LE(p.file->SystemBytes(), 72u * 1024) << c.name;
        std::printf("[ cost     ] %s as 4 GiB: %llu reads, %llu bytes\n", c.name,
                    static_cast<unsigned long long>(p.SystemReads()),
                    static_cast<unsigned long long>(p.file->SystemBytes()));
    }
}

}  // namespace
}  // namespace zan
