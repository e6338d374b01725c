// The Exif facts of a photo (formats/ExifReader): camera, original date,
// orientation and GPS position from the three directories of an Exif
// structure, in either byte order; damaged values are passed over.
#include <gtest/gtest.h>

#include <cmath>

#include "formats/ExifReader.h"
#include "io/MemorySource.h"
#include "io/SourceHandle.h"
#include "unit/picture/PictureTestSupport.h"

namespace zan {
namespace {

using zantest::Bytes;
using zantest::ExifBuilder;

struct Read {
    bool ok = false;
    ExifFacts facts;
};

Read ReadTiff(const std::vector<uint8_t>& bytes) {
    MemorySource memory(bytes.data(), bytes.size());
    SourceHandle handle(&memory);
    Read r;
    r.ok = ReadExifFacts(ByteView(handle), &r.facts);
    return r;
}

// A photo as a phone writes it: camera, date with its offset, turned a
// quarter, 48°51'27.72" N 2°17'42" E, 35 m up (or 12.5 m down).
ExifBuilder Phone(bool little, bool north = true, bool below = false) {
    ExifBuilder b(little);
    b.Ifd0Text(0x010F, "TestMaker").Ifd0Text(0x0110, "Test Cam 1").Orientation(6);
    b.ExifText(0x9003, "2024:05:01 12:34:56").ExifText(0x9011, "+02:00");
    b.GpsText(1, north ? "N" : "S").GpsDms(2, 48, 51, 2772).GpsText(3, north ? "E" : "W").GpsDms(4, 2, 17, 4200);
    b.Gps(5, 1, 1, Bytes{static_cast<uint8_t>(below ? 1 : 0)});
    b.Gps(6, 5, 1, below ? b.Rational(125, 10) : b.Rational(35, 1));
    return b;
}

TEST(ExifReader, EveryFactInBothByteOrders) {
    for (bool little : {true, false}) {
        const Read r = ReadTiff(Phone(little).Build());
        ASSERT_TRUE(r.ok);
        EXPECT_EQ(r.facts.make, "TestMaker");
        EXPECT_EQ(r.facts.model, "Test Cam 1");
        EXPECT_EQ(r.facts.orientation, 6u);
        EXPECT_EQ(r.facts.dateTimeOriginal, "2024:05:01 12:34:56");
        EXPECT_EQ(r.facts.offsetTimeOriginal, "+02:00");
        ASSERT_TRUE(r.facts.hasPosition);
        EXPECT_NEAR(r.facts.latitude, 48.8577, 1e-9);
        EXPECT_NEAR(r.facts.longitude, 2.295, 1e-9);
        ASSERT_TRUE(r.facts.hasAltitude);
        EXPECT_DOUBLE_EQ(r.facts.altitude, 35.0);
    }
}

TEST(ExifReader, SouthWestAndBelowSeaLevelAreNegative) {
    const Read r = ReadTiff(Phone(true, /*north*/ false, /*below*/ true).Build());
    ASSERT_TRUE(r.facts.hasPosition);
    EXPECT_NEAR(r.facts.latitude, -48.8577, 1e-9);
    EXPECT_NEAR(r.facts.longitude, -2.295, 1e-9);
    EXPECT_DOUBLE_EQ(r.facts.altitude, -12.5);
}

// Some raw files keep the original date in IFD0; the Exif IFD's wins.
TEST(ExifReader, OriginalDateInIfd0) {
    ExifBuilder b(true);
    b.Ifd0Text(0x9003, "2020:01:01 00:00:00");
    EXPECT_EQ(ReadTiff(b.Build()).facts.dateTimeOriginal, "2020:01:01 00:00:00");
    b.ExifText(0x9003, "2021:02:02 01:01:01");
    EXPECT_EQ(ReadTiff(b.Build()).facts.dateTimeOriginal, "2021:02:02 01:01:01");
}

struct DamageCase {
    const char* name;
    Bytes tiff;
};
void PrintTo(const DamageCase& c, std::ostream* os) { *os << c.name; }

class ExifDamage : public ::testing::TestWithParam<DamageCase> {};

// What is damaged is left out; the rest of the facts stay.
TEST_P(ExifDamage, LeavesOutWhatIsDamaged) {
    const Read r = ReadTiff(GetParam().tiff);
    EXPECT_TRUE(r.ok);
    EXPECT_EQ(r.facts.make, "TestMaker");
    EXPECT_FALSE(r.facts.hasPosition);
    EXPECT_EQ(r.facts.orientation, 0u);
}

ExifBuilder Maker() {
    ExifBuilder b(true);
    b.Ifd0Text(0x010F, "TestMaker");
    return b;
}

INSTANTIATE_TEST_SUITE_P(
    Values, ExifDamage,
    ::testing::Values(
        DamageCase{"orientation 9", Maker().Orientation(9).Build()},
        DamageCase{"orientation 0", Maker().Orientation(0).Build()},
        DamageCase{"a zero denominator", [] {
                       ExifBuilder b = Maker();
                       b.GpsText(1, "N").Gps(2, 5, 3, b.Rational(1, 1).Append(b.Rational(1, 0)).Append(b.Rational(1, 1)));
                       return b.GpsText(3, "E").GpsDms(4, 2, 0, 0).Build();
                   }()},
        DamageCase{"latitude beyond the pole", Maker().GpsText(1, "N").GpsDms(2, 91, 0, 0).GpsText(3, "E").GpsDms(4, 2, 0, 0).Build()},
        DamageCase{"latitude of two values", [] {
                       ExifBuilder b = Maker();
                       b.GpsText(1, "N").Gps(2, 5, 2, b.Rational(1, 1).Append(b.Rational(1, 1)));
                       return b.GpsText(3, "E").GpsDms(4, 2, 0, 0).Build();
                   }()},
        DamageCase{"latitude as SHORT", Maker().GpsText(1, "N").Gps(2, 3, 1, Bytes{1, 0, 0, 0}).GpsText(3, "E").GpsDms(4, 2, 0, 0).Build()},
        DamageCase{"no longitude", Maker().GpsText(1, "N").GpsDms(2, 48, 0, 0).Build()},
        DamageCase{"GPS pointer past the end", [] {
                       ExifBuilder b(true);
                       b.Ifd0Text(0x010F, "TestMaker").Ifd0(0x8825, 4, 1, b.Long(0x7FFFFFF0));
                       return b.Build();
                   }()}));

TEST(ExifReader, NotATiffStructure) {
    EXPECT_FALSE(ReadTiff(Bytes().Text("JFIF").Zeros(20)).ok);
    EXPECT_FALSE(ReadTiff(Bytes()).ok);
    // A header whose IFD0 is outside: read, but nothing in it.
    const Read r = ReadTiff(Bytes().Text("II").LE16(42).LE32(4000));
    EXPECT_TRUE(r.ok);
    EXPECT_TRUE(r.facts.Empty());
}

// A text's count may claim gigabytes: at most kMaxExifText bytes are read,
// and the text ends at its first NUL.
TEST(ExifReader, TextsAreCutShort) {
    Bytes long_text;
    long_text.Fill(1000, 'a');
    ExifBuilder b(true);
    b.Ifd0(0x010F, 2, 0xFFFFFFF0u, long_text).Ifd0(0x0110, 2, 8, Bytes().Text("Cam").U8(0).Text("junk"));
    const Read r = ReadTiff(b.Build());
    EXPECT_EQ(r.facts.make.size(), kMaxExifText);
    EXPECT_EQ(r.facts.model, "Cam");
}

// A structure whose pointers all name IFD0 itself: each directory is read
// once, nothing loops.
TEST(ExifReader, PointersBackToIfd0) {
    ExifBuilder b(true);
    b.Ifd0Text(0x010F, "TestMaker").Ifd0(0x8769, 4, 1, b.Long(8)).Ifd0(0x8825, 4, 1, b.Long(8));
    const Read r = ReadTiff(b.Build());
    EXPECT_EQ(r.facts.make, "TestMaker");
    EXPECT_FALSE(r.facts.hasPosition);
}

TEST(ExifReader, FindsTheJpegExifSegmentAndThePrefix) {
    const Bytes tiff = Phone(false).Build();
    const Bytes jpeg = zantest::JpegFile(zantest::JfifSegment().Append(zantest::ExifSegment(tiff)), 8, 8);
    MemorySource memory(jpeg.data(), jpeg.size());
    SourceHandle handle(&memory);
    const auto found = FindJpegExif(ByteView(handle));
    ASSERT_TRUE(found);
    ExifFacts facts;
    ASSERT_TRUE(ReadExifFacts(*found, &facts));
    EXPECT_EQ(facts.model, "Test Cam 1");

    const Bytes prefixed = Bytes().Text("Exif").U8(0).U8(0).Append(tiff);
    MemorySource m2(prefixed.data(), prefixed.size());
    SourceHandle h2(&m2);
    ExifFacts again;
    ASSERT_TRUE(ReadExifFacts(SkipExifPrefix(ByteView(h2)), &again));
    EXPECT_EQ(again.make, "TestMaker");
    MemorySource m3(tiff.data(), tiff.size());
    SourceHandle h3(&m3);
    EXPECT_EQ(SkipExifPrefix(ByteView(h3)).Size(), tiff.size());
}

}  // namespace
}  // namespace zan
