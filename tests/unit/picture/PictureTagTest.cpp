// Attached-picture files: the 20-byte header, the picture slots and the
// content detector.
#include <gtest/gtest.h>

#include <ostream>

#include <cstring>
#include <vector>

#include "common/Harness.h"
#include "common/TestSupport.h"
#include "io/MemorySource.h"
#include "parsers/picture/PictureTagParser.h"

namespace zan {
namespace {

using zantest::Bytes;
using zantest::PictureTagHeader;

// The returned object serves two views of one load: the dot gives the result code and the
// attribute readers, the arrow calls the parser's own methods. Tests compare both views, since the
// same value can appear in each.
zantest::Loaded<PictureTagParser> Load(const Bytes& bytes) { return zantest::Load<PictureTagParser>(bytes); }

TEST(PictureTag, HeaderGivesOnePicture) {
    const auto p = Load(PictureTagHeader(640, 480).Append(Bytes().Fill(100, 0xFF)));
    ASSERT_EQ(p.result, ZAN_OK);
    EXPECT_EQ(p->MediaType(), 257u);
    EXPECT_EQ(p.Type(KeyMediaType), uint32_t{ZAN_ATTR_U32});
    EXPECT_EQ(p.U32(KeyMediaType), 257u);
    EXPECT_EQ(p.U16(KeyWidth), 640u);
    EXPECT_EQ(p.U16(KeyHeight), 480u);
    EXPECT_EQ(p.Bool(KeySeekable), 0u);
    uint32_t count = 0;
    ASSERT_EQ(p->GetStreamCount(&count), ZAN_OK);
    EXPECT_EQ(count, 1u);
    EXPECT_EQ(p->GetFormatCount(), 1u);
    ZanStreamInfo info{};
    ASSERT_EQ(p->GetStreamInfo(0, &info), ZAN_OK);
    EXPECT_EQ(info.kind, ZAN_STREAM_VIDEO);
    EXPECT_EQ(info.format.video.width, 640u);
    EXPECT_EQ(info.format.video.height, 480u);
    // Starts at a nonzero value so that the zero expected below has to be written by GetDuration.
    uint32_t ms = 7;
    ASSERT_EQ(p->GetDuration(&ms), ZAN_OK);
    EXPECT_EQ(ms, 0u);
    EXPECT_EQ(p->GetDurationMs(), 0u);
}

// The attribute is read as 16 bits, so 70000 comes back as 70000 - 65536 = 4464, while the stream
// format's width has room for all of it. The header is loaded here with no picture data after it,
// which is enough for success.
TEST(PictureTag, WidthAttributeKeepsTheLow16Bits) {
    const auto p = Load(PictureTagHeader(70000, 3));
    ASSERT_EQ(p.result, ZAN_OK);
    EXPECT_EQ(p.U16(KeyWidth), 4464u);
    ZanStreamFormat format{};
    ASSERT_EQ(p->GetStreamFormat(0, &format), ZAN_OK);
    EXPECT_EQ(format.format.video.width, 70000u) << "the record holds the full value";
    EXPECT_EQ(format.format.video.height, 3u);
}

struct RejectCase {
    const char* name;
    Bytes bytes;
};

// GoogleTest finds this overload by argument-dependent lookup, so it has to stay in the namespace
// of RejectCase. Without it a failing case would be printed as raw bytes.
void PrintTo(const RejectCase& c, std::ostream* os) { *os << c.name; }

class PictureTagRejects : public ::testing::TestWithParam<RejectCase> {};

// A failed load leaves the parser usable: the media type and seekable attributes still exist and
// read as 0, width and height are absent, and stream 0 can still be queried but reports a width of
// 0.
TEST_P(PictureTagRejects, LoadFailsAndSetsNothing) {
    const auto p = Load(GetParam().bytes);
    EXPECT_EQ(p.result, ZAN_E_FAIL) << GetParam().name;
    EXPECT_EQ(p->MediaType(), 0u);
    EXPECT_EQ(p.Type(KeyMediaType), uint32_t{ZAN_ATTR_U32});
    EXPECT_EQ(p.U32(KeyMediaType), 0u);
    EXPECT_EQ(p.Bool(KeySeekable), 0u);
    EXPECT_FALSE(p.Has(KeyWidth));
    EXPECT_FALSE(p.Has(KeyHeight));
    ZanStreamInfo info{};
    ASSERT_EQ(p->GetStreamInfo(0, &info), ZAN_OK);
    EXPECT_EQ(info.format.video.width, 0u);
}

// Each row breaks one condition. The APIC row has the full 4 + 4 + 4 + 8 = 20 bytes, so only its
// signature is wrong; the CIPA row has the right signature but 4 + 4 + 4 + 7 = 19 bytes.
INSTANTIATE_TEST_SUITE_P(
    Headers, PictureTagRejects,
    ::testing::Values(RejectCase{"APIC in file order", Bytes().Text("APIC").LE32(640).LE32(480).Zeros(8)},
                      RejectCase{"19 bytes", Bytes().Text("CIPA").LE32(640).LE32(480).Zeros(7)},
                      RejectCase{"zero width", PictureTagHeader(0, 480)},
                      RejectCase{"zero height", PictureTagHeader(640, 0)}, RejectCase{"empty", Bytes()}));

// The picture slots write kind, width and height into the caller's record
// and leave every other byte as it was.
// The whole record is written: kind, size, and zeros in every other field.
TEST(PictureSlots, FillEveryField) {
    const auto p = Load(PictureTagHeader(320, 240));
    ASSERT_EQ(p.result, ZAN_OK);
    ZanStreamInfo info;
    // The nonzero fill makes a byte that the parser skips show up as a difference in the memcmp
    // below.
    std::memset(&info, 0x5A, sizeof info);
    ZanStreamInfo expected;
    // Cleared with memset because memcmp also compares padding, which an empty initialiser need
    // not set to zero.
    std::memset(&expected, 0, sizeof expected);
    expected.kind = 1;
    expected.format.video.width = 320;
    expected.format.video.height = 240;
    ASSERT_EQ(p->GetStreamInfo(0, &info), ZAN_OK);
    EXPECT_EQ(0, std::memcmp(&info, &expected, sizeof info));

    ZanStreamFormat format;
    std::memset(&format, 0x5A, sizeof format);
    ZanStreamFormat expectedFormat;
    std::memset(&expectedFormat, 0, sizeof expectedFormat);
    expectedFormat.kind = 1;
    expectedFormat.format.video.width = 320;
    expectedFormat.format.video.height = 240;
    ASSERT_EQ(p->GetStreamFormat(0, &format), ZAN_OK);
    EXPECT_EQ(0, std::memcmp(&format, &expectedFormat, sizeof format));
}

TEST(PictureSlots, OtherIndicesWriteNothing) {
    const auto p = Load(PictureTagHeader(320, 240));
    ZanStreamInfo info;
    std::memset(&info, 0x5A, sizeof info);
    ZanStreamFormat format;
    std::memset(&format, 0x5A, sizeof format);
    // Index 1 is the first past the single stream, and 0xFFFFFFFF would become -1 if the index
    // were treated as signed.
    for (uint32_t index : {1u, 2u, 0xFFFFFFFFu}) {
        EXPECT_EQ(p->GetStreamInfo(index, &info), ZAN_E_INVALIDARG);
        EXPECT_EQ(p->GetStreamFormat(index, &format), ZAN_E_INVALIDARG);
    }
    // Four 0x5A fill bytes read as one 32-bit value, so kind is unchanged after all the refused
    // calls.
    EXPECT_EQ(info.kind, 0x5A5A5A5Au);
    EXPECT_EQ(format.kind, 0x5A5A5A5Au);
    // Index 0 is valid, which leaves the null record as the only reason to refuse.
    EXPECT_EQ(p->GetStreamInfo(0, nullptr), ZAN_E_INVALIDARG);
}

// The expected code is 257 for a match, the value MediaType() gives after a successful load, and 0
// for no match.
struct DetectCase {
    const char* name;
    Bytes bytes;
    MediaTypeCode code;
};

void PrintTo(const DetectCase& c, std::ostream* os) { *os << c.name; }

class PictureTagDetector : public ::testing::TestWithParam<DetectCase> {};

// Every case passes the same .apic name, so the rows expecting 0 also show that the extension
// alone does not produce a match.
TEST_P(PictureTagDetector, SignatureAndNonzeroSize) {
    MemorySource memory(GetParam().bytes.vec());
    SourceHandle handle(&memory);
    EXPECT_EQ(DetectPictureTag(handle, u"x.apic"), GetParam().code) << GetParam().name;
}

// The rows expecting 0 repeat the headers that the parser refuses, which keeps detection and
// loading in agreement. The large row shows that a width of 0xFFFFFFFF still counts as nonzero and
// meets no upper limit.
INSTANTIATE_TEST_SUITE_P(
    Headers, PictureTagDetector,
    ::testing::Values(DetectCase{"header", PictureTagHeader(640, 480), 257},
                      DetectCase{"large sizes", PictureTagHeader(0xFFFFFFFFu, 1), 257},
                      DetectCase{"APIC", Bytes().Text("APIC").LE32(640).LE32(480).Zeros(8), 0},
                      DetectCase{"19 bytes", Bytes().Text("CIPA").LE32(640).LE32(480).Zeros(7), 0},
                      DetectCase{"zero width", PictureTagHeader(0, 480), 0},
                      DetectCase{"zero height", PictureTagHeader(640, 0), 0}, DetectCase{"empty", Bytes(), 0}));

}  // namespace
}  // namespace zan
