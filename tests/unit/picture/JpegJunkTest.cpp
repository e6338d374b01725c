// Junk between the segments of a JPEG header: a stray byte after a
// segment, a stuffed FF 00, padding before the next marker. Every reader
// that walks the markers (the picture component, the stereo component and
// the Exif stereo scan) skips forward to the next marker, as decoders do,
// within the walk's budget.
#include <gtest/gtest.h>

#include "formats/JpegMarkers.h"
#include "io/ByteView.h"
#include "io/MemorySource.h"
#include "io/SourceHandle.h"
#include "parsers/picture/ExifStereoTag.h"
#include "plugins/PicIngest/PictureReader.h"
#include "plugins/StereoIngest/StereoPicture.h"
#include "unit/picture/PictureTestSupport.h"

namespace zan {
namespace {

using zantest::Bytes;

// An APP1 Exif block whose Exif IFD holds the stereo camera tag.
Bytes StereoExif() {
    Bytes tiff = zantest::TiffBuilder(true).Long(0x8769, 26).Build();
    tiff.LE16(1).LE16(0xF000).LE16(2).LE32(12).LE32(44).LE32(0).Text("QEXZORP3DSS").U8(0);
    return zantest::JpegSegment(0xE1, Bytes().Text("Exif").U8(0).U8(0).Append(tiff));
}

// A JPS descriptor: stereo, over and under.
Bytes OverUnder() { return zantest::JpegSegment(0xE3, Bytes().Text("_JPSJPS_").BE16(4).BE32(0x00030001)); }

// SOI, a JFIF segment, junk, the stereo Exif block, junk, the JPS
// descriptor, junk, then a 640x480 frame header, SOS and EOI.
Bytes WithJunk(const Bytes& junk) {
    Bytes segments = zantest::JfifSegment();
    segments.Append(junk).Append(StereoExif()).Append(junk).Append(OverUnder()).Append(junk);
    return zantest::JpegFile(segments, 640, 480);
}

struct Readings {
    bool picture = false;  // the picture component read 640x480
    bool stereo = false;   // the stereo component read the descriptor's views
    bool exif = false;     // the Exif scan found the stereo tag
};

Readings ReadAll(const std::vector<uint8_t>& bytes) {
    MemorySource memory(bytes.data(), bytes.size());
    SourceHandle handle(&memory);
    Readings r;
    ingest::PictureFacts facts;
    r.picture = ingest::ReadPicture(ByteView(handle), u"a.jpg", &facts) && facts.width == 640 && facts.height == 480;
    ingest::StereoFacts views;
    r.stereo = ingest::ReadJps(ByteView(handle), &views) && views.viewWidth == 640 && views.viewHeight == 240;
    r.exif = HasExifStereoTag(ByteView(handle));
    return r;
}

struct JunkCase {
    const char* name;
    Bytes junk;
};
void PrintTo(const JunkCase& c, std::ostream* os) { *os << c.name; }

class JpegJunk : public ::testing::TestWithParam<JunkCase> {};

TEST_P(JpegJunk, EveryMarkerWalkSkipsIt) {
    const Readings r = ReadAll(WithJunk(GetParam().junk));
    EXPECT_TRUE(r.picture);
    EXPECT_TRUE(r.stereo);
    EXPECT_TRUE(r.exif);
}

INSTANTIATE_TEST_SUITE_P(
    Gaps, JpegJunk,
    ::testing::Values(JunkCase{"none", Bytes()}, JunkCase{"a stray zero", Bytes{0x00}},
                      JunkCase{"a stuffed FF 00", Bytes{0xFF, 0x00}},
                      JunkCase{"text", Bytes().Text("padding before the marker")},
                      JunkCase{"FF 00 pairs and zeros", Bytes{0xFF, 0x00, 0x00, 0xFF, 0x00, 0xFF, 0x00}},
                      JunkCase{"fill ending in a stuffed byte", Bytes{0xFF, 0xFF, 0x00, 0x20}},
                      JunkCase{"4 KiB of zeros", Bytes().Zeros(4096)}));

// A segment whose length is one short leaves its last byte where the next
// marker should be.
TEST(JpegJunk, LengthOneShort) {
    Bytes comment = zantest::JpegSegment(0xFE, Bytes().Text("comment"));
    comment[3] -= 1;
    const Readings r = ReadAll(WithJunk(comment));
    EXPECT_TRUE(r.picture);
    EXPECT_TRUE(r.stereo);
    EXPECT_TRUE(r.exif);
}

// Junk right after SOI, before the first segment.
TEST(JpegJunk, BeforeTheFirstSegment) {
    Bytes b{0xFF, 0xD8, 0x00, 0x13};
    b.Append(zantest::JpegFrame(640, 480)).Append(zantest::JpegSegment(0xDA, Bytes{1, 1, 0, 0, 0x3F, 0}));
    uint32_t w = 0, h = 0;
    MemorySource memory(b.data(), b.size());
    SourceHandle handle(&memory);
    ASSERT_TRUE(FindJpegFrameSize(ByteView(handle), &w, &h));
    EXPECT_EQ(w, 640u);
}

// The budget counts every gap of the walk: junk up to it is skipped, a
// byte more ends the walk (a file of padding is not a JPEG header).
TEST(JpegJunk, BudgetOverTheWholeWalk) {
    const uint64_t budget = JpegMarkerWalk::kMaxJunkBytes;
    // Three gaps of a third of the budget each, before the frame header.
    const Readings within = ReadAll(WithJunk(Bytes().Zeros(budget / 3)));
    EXPECT_TRUE(within.picture);
    EXPECT_TRUE(within.stereo);
    const Readings beyond = ReadAll(WithJunk(Bytes().Zeros(budget / 3 + 1)));
    EXPECT_FALSE(beyond.picture);
    EXPECT_FALSE(beyond.stereo);
    // The Exif block comes after the first gap only.
    EXPECT_TRUE(beyond.exif);
}

// No marker at all after the junk: the walk ends at the data's end.
TEST(JpegJunk, NothingAfterTheJunk) {
    Bytes b{0xFF, 0xD8};
    b.Append(zantest::JfifSegment()).Text("junk and no marker").U8(0xFF);
    MemorySource memory(b.data(), b.size());
    SourceHandle handle(&memory);
    JpegMarkerWalk walk{ByteView(handle)};
    JpegSegment s;
    ASSERT_TRUE(walk.Next(&s));
    EXPECT_EQ(s.marker, 0xE0);
    EXPECT_FALSE(walk.Next(&s));
    EXPECT_FALSE(walk.ReachedScan());
    EXPECT_EQ(walk.JunkBytes(), 18u);
}

}  // namespace
}  // namespace zan
