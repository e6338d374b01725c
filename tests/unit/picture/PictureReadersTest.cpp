// The import plug-ins' readers in-process: picture sizes from real files
// made with imagemagick and from headers built here, the compound-file
// reader, the stereo picture readers and the Exif stereo scan.
#include <gtest/gtest.h>

#include <filesystem>
#include <random>
#include <string>

#include "unit/picture/PictureTestSupport.h"
#include "formats/JpegMarkers.h"
#include "io/ByteView.h"
#include "io/FileSource.h"
#include "io/MemorySource.h"
#include "io/SourceHandle.h"
#include "parsers/picture/ExifStereoTag.h"
#include "plugins/Ingest/CompoundFile.h"
#include "plugins/PicIngest/CameraRaw.h"
#include "plugins/PicIngest/PictureReader.h"
#include "plugins/StereoIngest/StereoPicture.h"

namespace zan {
namespace {

using zantest::Bytes;
namespace fs = std::filesystem;

const fs::path kMedia = zantest::MediaDir() / "picture";

// The outcome and the facts of one ReadPicture call. When ok is false the facts are whatever the
// reader left there, so the tests look at them only after ok has been checked.
struct Read {
    bool ok = false;
    ingest::PictureFacts facts;
};

// Runs the picture reader on bytes in memory. The path is only a name handed to the reader, which
// needs it for formats it can't tell by content; no file of that name is opened here. The facts
// are returned by value, so they outlive the source and the handle, which end with this call.
Read ReadBytes(const std::vector<uint8_t>& bytes, std::u16string_view path) {
    MemorySource memory(bytes.data(), bytes.size());
    SourceHandle handle(&memory);
    Read r;
    r.ok = ingest::ReadPicture(ByteView(handle), path, &r.facts);
    return r;
}

// ---- real files -------------------------------------------------------------

struct FileCase {
    const char* file;
    const char* format;  // the reader's name for it
};
// GoogleTest finds PrintTo by argument-dependent lookup and uses it to show the parameter in test
// output. It has to stay in the namespace of its type; without it the parameter would be shown as
// a dump of raw bytes.
void PrintTo(const FileCase& c, std::ostream* os) { *os << c.file; }

class RealPicture : public ::testing::TestWithParam<FileCase> {};

// The files of tests/media/picture (their sizes, as exiftool gave them, are
// in the oracle): the reader names the format from the header, which
// costs one read of the file source's first window.
TEST_P(RealPicture, FormatFromTheHeaderInOneRead) {
    const FileCase& c = GetParam();
    const fs::path p = kMedia / c.file;
    FileSource file;
    // The ASSERT leaves the test when a media file is absent, so the reader never runs on a source
    // that failed to open.
    ASSERT_TRUE(file.Open(p.u16string())) << p;
    SourceHandle handle(&file);
    ingest::PictureFacts facts;
    ASSERT_TRUE(ingest::ReadPicture(ByteView(handle), p.u16string(), &facts));
    EXPECT_EQ(facts.codec, c.format);
    // Two reads are allowed here, not one, so a format that has to go back for a second piece of
    // its header still passes. LargeFileReadsOnlyItsHeader holds a PNG to exactly one.
    EXPECT_LE(file.SystemReads(), 2u);
}

// Variants share their family's name: both BigTIFF and the two byte orders must come out as TIFF,
// and a .jps goes through ReadPicture as the JPEG it is. Its stereo side is tested through ReadJps
// further down.
INSTANTIATE_TEST_SUITE_P(
    ImageMagick, RealPicture,
    ::testing::Values(FileCase{"picture_64x48.jpg", "JPEG"}, FileCase{"picture_64x48_progressive.jpg", "JPEG"},
                      FileCase{"picture_320x200_exif.jpg", "JPEG"}, FileCase{"picture_64x48.png", "PNG"},
                      FileCase{"picture_64x48.gif", "GIF"}, FileCase{"picture_64x48.bmp", "BMP"},
                      FileCase{"picture_64x48_ii.tif", "TIFF"}, FileCase{"picture_64x48_mm.tif", "TIFF"},
                      FileCase{"picture_64x48_bigtiff.tif", "TIFF"}, FileCase{"picture_64x48.psd", "PSD"},
                      FileCase{"picture_64x48.tga", "TGA"}, FileCase{"picture_64x48.pcx", "PCX"},
                      FileCase{"photocd_portrait_header.pcd", "PCD"}, FileCase{"stereo_64x48_sbs.jps", "JPEG"}));

// ---- headers built here -----------------------------------------------------

Bytes Png(uint32_t w, uint32_t h) {
    // The 8-byte signature, the IHDR length 13, then width at byte 16 and height at byte 20, both
    // big-endian, 33 bytes in all. The CRC is left zero, so these cases pass only as long as the
    // reader doesn't verify it.
    return Bytes().Text("\x89PNG\r\n\x1A\n").BE32(13).Text("IHDR").BE32(w).BE32(h).U8(8).U8(2).Zeros(3).BE32(0);
}
Bytes BmpInfo(int32_t w, int32_t h) {
    // A 14-byte file header and a 40-byte info header, 54 bytes together, which is also the pixel
    // offset written here. A negative height marks rows stored top-down; the cast keeps its two's
    // complement bits, so -600 goes into the file unchanged and the reader has to report 600.
    return Bytes().Text("BM").LE32(0).LE32(0).LE32(54).LE32(40).LE32(static_cast<uint32_t>(w))
        .LE32(static_cast<uint32_t>(h)).LE16(1).LE16(24).Zeros(24);
}
Bytes Tiff(bool little, uint32_t w, uint32_t h) {
    // Width is written as a LONG and height as a SHORT, so each case covers both field types. The
    // height is therefore cut to 16 bits: a value above 65535 would wrap.
    return zantest::TiffBuilder(little).Long(256, w).Short(257, static_cast<uint16_t>(h)).Build();
}
// Field type 16 is LONG8, an eight-byte integer, so count and value take eight bytes each and the
// values sit inside the entries.
Bytes BigTiff(uint64_t w, uint64_t h) {
    // Header 16 bytes, IFD at 16: count (8), two 20-byte entries, next (8).
    return Bytes().Text("II").LE16(43).LE16(8).LE16(0).LE64(16).LE64(2)
        .LE16(256).LE16(16).LE64(1).LE64(w).LE16(257).LE16(16).LE64(1).LE64(h).LE64(0);
}
// Height comes before width in this header, the reverse of the parameter order. The version is the
// big-endian word at bytes 4 and 5, so the cases that need another version patch b[5], its low
// byte.
Bytes Psd(uint32_t w, uint32_t h) { return Bytes().Text("8BPS").BE16(1).Zeros(6).BE16(3).BE32(h).BE32(w).BE16(8).BE16(3); }
// An 18-byte header with the size at bytes 12 and 14 and the pixel depth at byte 16, which the
// bad-depth case patches. The format has no signature at its start, so the reader accepts it only
// under a matching file name.
Bytes Tga(uint16_t w, uint16_t h) { return Bytes().U8(0).U8(0).U8(2).Zeros(5).LE16(0).LE16(0).LE16(w).LE16(h).U8(24).U8(0); }
// The window's corners are inclusive, so the size is the difference plus one: x from 10 to 109 is
// 100 pixels, y from 20 to 69 is 50. The zeros fill the header up to its 128 bytes.
Bytes Pcx(uint16_t x0, uint16_t y0, uint16_t x1, uint16_t y1) {
    return Bytes().U8(0x0A).U8(5).U8(1).U8(8).LE16(x0).LE16(y0).LE16(x1).LE16(y1).Zeros(116);
}
// The 22-byte placeable header. The size in pixels is the box divided by units per inch, times 96:
// 1440 units at 1440 per inch give 96, and 600 units at 576 per inch give 100. The checksum word
// at the end is left zero.
Bytes Wmf(int16_t l, int16_t t, int16_t r, int16_t b, uint16_t inch) {
    return Bytes().LE32(0x9AC6CDD7u).LE16(0).LE16(static_cast<uint16_t>(l)).LE16(static_cast<uint16_t>(t))
        .LE16(static_cast<uint16_t>(r)).LE16(static_cast<uint16_t>(b)).LE16(inch).LE32(0).LE16(0);
}
// Bounds start at byte 8 and are inclusive, so 0 to 199 is 200 pixels. The frame rectangle after
// them is zero, which means the expected size can come only from the bounds. The signature lands
// at byte 40, and the total matches the 108 stated as the record size.
Bytes Emf(int32_t l, int32_t t, int32_t r, int32_t b, uint32_t signature = 0x464D4520u) {
    return Bytes().LE32(1).LE32(108).LE32(static_cast<uint32_t>(l)).LE32(static_cast<uint32_t>(t))
        .LE32(static_cast<uint32_t>(r)).LE32(static_cast<uint32_t>(b)).Zeros(16).LE32(signature).Zeros(64);
}
Bytes Gif(uint16_t w, uint16_t h) { return Bytes().Text("GIF89a").LE16(w).LE16(h).U8(0).U8(0).U8(0); }

// The image contents property set of a FlashPix picture.
Bytes ImageContents(uint32_t w, uint32_t h) {
    // Property offsets count from the start of the section, not of the stream. The first value
    // takes 32 to 39, four zero bytes follow, then width is at 44 and height at 52. The section
    // itself begins at 48, after the property set header, as the last LE32 before Append says.
    Bytes section;
    section.LE32(0).LE32(3);  // size (not read), three properties
    section.LE32(0x01000000).LE32(32).LE32(0x01000002).LE32(44).LE32(0x01000003).LE32(52);
    // The counters and three id and offset pairs already fill 8 + 24 = 32 bytes, so nothing is
    // added now. A fourth property would make the subtraction wrap around, and the offsets above
    // would have to move with it.
    section.Zeros(32 - section.size());
    // Width has type 19, an unsigned 32-bit integer, and height type 3, a signed one, so the
    // reader must take both.
    section.LE32(19).LE32(1).Zeros(4).LE32(19).LE32(w).LE32(3).LE32(h);
    return Bytes().LE16(0xFFFE).LE16(0).LE32(0x00020005).Zeros(16).LE32(1).Zeros(16).LE32(48).Append(section);
}
// The size is in a stream inside a storage, so reading it needs a directory lookup of two steps.
// The summary stream in the root isn't enough by itself, as the damaged case with nothing else
// shows.
Bytes FlashPix(uint32_t w, uint32_t h) {
    return zantest::CompoundFileBuilder()
        .Stream(u"", u"\x05SummaryInformation", Bytes().Zeros(100))
        .Stream(u"Data Object Store 000001", u"\x05Image Contents", ImageContents(w, h))
        .Build();
}

// One header and what must be read from it. The path matters for its extension, which some formats
// depend on and which the PNG named a.jpg must override.
struct BuiltCase {
    const char* name;
    const char16_t* path;
    Bytes bytes;
    const char* codec;
    uint32_t width, height;
};
void PrintTo(const BuiltCase& c, std::ostream* os) { *os << c.name; }

class BuiltPicture : public ::testing::TestWithParam<BuiltCase> {};

TEST_P(BuiltPicture, Size) {
    const BuiltCase& c = GetParam();
    const Read r = ReadBytes(c.bytes, c.path);
    ASSERT_TRUE(r.ok);
    EXPECT_EQ(r.facts.codec, c.codec);
    EXPECT_EQ(r.facts.width, c.width);
    EXPECT_EQ(r.facts.height, c.height);
}

// The marker at 0x800 is 7 bytes long, so the padding starts at 0x807 and puts the attribute byte
// at 0xE02. Attribute 0 is expected as 768 x 512 and attribute 3 as 512 x 768.
Bytes AfterPhotoCdPad(uint8_t attributes) {
    Bytes b = Bytes().Zeros(0x800).Text("PCD_IPI").Zeros(0xE02 - 0x807).U8(attributes).Zeros(16);
    return b;
}

// Most rows are the plain case of a format; the others each turn on one rule. The progressive JPEG
// has an extra 0xFF before its frame marker, which the standard allows as fill. The flipped WMF
// box has its left edge below zero and its top greater than its bottom, so the reader must use the
// absolute extent. The TGA name is in capitals, so the extension must match in either case.
INSTANTIATE_TEST_SUITE_P(
    Headers, BuiltPicture,
    ::testing::Values(
        BuiltCase{"jpeg baseline", u"a.jpg", zantest::JpegFile(zantest::JfifSegment(), 640, 480), "JPEG", 640, 480},
        BuiltCase{"jpeg progressive after fill bytes", u"a.jpg",
                  Bytes{0xFF, 0xD8, 0xFF}.Append(zantest::JpegFrame(33, 17, 0xC2)), "JPEG", 33, 17},
        BuiltCase{"png", u"a.png", Png(1920, 1080), "PNG", 1920, 1080},
        BuiltCase{"gif", u"a.gif", Gif(300, 2), "GIF", 300, 2},
        BuiltCase{"bmp info header", u"a.bmp", BmpInfo(800, 600), "BMP", 800, 600},
        BuiltCase{"bmp top-down", u"a.bmp", BmpInfo(800, -600), "BMP", 800, 600},
        BuiltCase{"bmp core header", u"a.bmp", Bytes().Text("BM").Zeros(12).LE32(12).LE16(40).LE16(30).LE16(1).LE16(8),
                  "BMP", 40, 30},
        BuiltCase{"tiff II", u"a.tif", Tiff(true, 3000, 2000), "TIFF", 3000, 2000},
        BuiltCase{"tiff MM", u"a.tiff", Tiff(false, 3000, 2000), "TIFF", 3000, 2000},
        BuiltCase{"bigtiff", u"a.tif", BigTiff(5000, 4000), "TIFF", 5000, 4000},
        BuiltCase{"tiff size in the second IFD", u"a.tif",
                  [] {
                      // The first IFD starts at 8 and takes 2 + 12 + 4 = 18 bytes with its single
                      // entry, so the next one is at 26, exactly where the bytes below are
                      // appended. Another entry in the first IFD would move that offset by 12.
                      Bytes b = zantest::TiffBuilder(true).Long(254, 0).Next(26).Build();
                      return b.LE16(2).LE16(256).LE16(4).LE32(1).LE32(7).LE16(257).LE16(4).LE32(1).LE32(9).LE32(0);
                  }(),
                  "TIFF", 7, 9},
        BuiltCase{"psd", u"a.psd", Psd(1024, 768), "PSD", 1024, 768},
        BuiltCase{"psb", u"a.psd", [] { Bytes b = Psd(40000, 30000); b[5] = 2; return b; }(), "PSD", 40000, 30000},
        BuiltCase{"tga", u"a.TGA", Tga(320, 240), "TGA", 320, 240},
        BuiltCase{"pcx window", u"a.pcx", Pcx(10, 20, 109, 69), "PCX", 100, 50},
        BuiltCase{"wmf twips", u"a.wmf", Wmf(0, 0, 1440, 720, 1440), "WMF", 96, 48},
        BuiltCase{"wmf flipped box", u"a.wmf", Wmf(-100, 300, 500, 0, 576), "WMF", 100, 50},
        BuiltCase{"emf bounds", u"a.emf", Emf(0, 0, 199, 99), "EMF", 200, 100},
        BuiltCase{"photo cd landscape", u"a.pcd", AfterPhotoCdPad(0), "PCD", 768, 512},
        BuiltCase{"photo cd rotated", u"a.pcd", AfterPhotoCdPad(3), "PCD", 512, 768},
        BuiltCase{"flashpix", u"a.fpx", FlashPix(1536, 1024), "FPX", 1536, 1024},
        BuiltCase{"content wins over the name", u"a.jpg", Png(2, 3), "PNG", 2, 3}));

// A header may claim any size: it is reported as it stands and nothing is
// allocated for it.
TEST(PictureLimits, HugeClaimedSizeIsReported) {
    // Tiff stores its height in 16 bits, so that row passes 34464, which is 100000 - 65536, and
    // the loop compares widths only. The pairs must all deduce to the same type, or the braced
    // list won't compile.
    for (const auto& [bytes, path] : {std::pair{Png(100000, 100000), u"a.png"}, std::pair{Tiff(true, 100000, 34464), u"a.tif"},
                                     std::pair{Psd(100000, 100000), u"a.psd"}, std::pair{BmpInfo(100000, 100000), u"a.bmp"},
                                     std::pair{FlashPix(100000, 100000), u"a.fpx"}}) {
        const Read r = ReadBytes(bytes, path);
        ASSERT_TRUE(r.ok) << r.facts.codec;
        EXPECT_EQ(r.facts.width, 100000u);
    }
}

// A 4 GiB sparse file with a PNG header costs one read of the first window.
TEST(PictureLimits, LargeFileReadsOnlyItsHeader) {
    zantest::TempDir dir;
    // 4 GiB is 2^32, the first size that no longer fits 32 bits, so a length cut to 32 bits on the
    // way would become 0. An empty path means the file could not be made and the test is skipped.
    const fs::path p = dir.WriteSparse("large.png", Png(4000, 3000), 4ull << 30);
    if (p.empty()) GTEST_SKIP() << "no sparse file here";
    FileSource file;
    ASSERT_TRUE(file.Open(p.u16string()));
    SourceHandle handle(&file);
    ingest::PictureFacts facts;
    ASSERT_TRUE(ingest::ReadPicture(ByteView(handle), p.u16string(), &facts));
    EXPECT_EQ(facts.width, 4000u);
    // An exact count, not a bound: a second read would mean the reader went beyond the window that
    // already holds the whole PNG header.
    EXPECT_EQ(file.SystemReads(), 1u);
}

struct BadCase {
    const char* name;
    const char16_t* path;
    Bytes bytes;
};
void PrintTo(const BadCase& c, std::ostream* os) { *os << c.name; }

class BadPicture : public ::testing::TestWithParam<BadCase> {};

// Only the refusal is checked. What the reader may have put into the facts before it gave up is
// not part of the rule.
TEST_P(BadPicture, NotRead) { EXPECT_FALSE(ReadBytes(GetParam().bytes, GetParam().path).ok); }

// The seed is fixed and the standard defines the output of mt19937, so the bytes are the same on
// every run and platform and a failure can be repeated.
Bytes RandomBytes(size_t n) {
    std::mt19937 random(7);
    Bytes b;
    for (size_t i = 0; i < n; ++i) b.U8(static_cast<uint8_t>(random()));
    return b;
}

// Keeps the first n bytes, or everything when n is past the end, so a cut that is too large leaves
// a complete file and the damaged case would then fail.
Bytes Cut(Bytes b, size_t n) {
    Bytes out;
    for (size_t i = 0; i < n && i < b.size(); ++i) out.U8(b[i]);
    return out;
}

// Each row breaks one thing. Cut to 20 bytes, the PNG still has its width but no height. The TIFF
// whose next offset is 8 points back at its only IFD, so a reader that follows the chain must
// notice the loop. The PCX window runs from 10 to 5, and the WMF would divide by zero units per
// inch. Photo CD data cut at 0x900 keeps its marker at 0x800 but loses the byte at 0xE02. The TGA
// is intact and is refused for its name alone.
INSTANTIATE_TEST_SUITE_P(
    Damaged, BadPicture,
    ::testing::Values(
        BadCase{"empty", u"a.jpg", Bytes()},
        BadCase{"random bytes named jpg", u"a.jpg", RandomBytes(4096)},
        BadCase{"jpeg cut in the frame header", u"a.jpg", Cut(zantest::JpegFile(Bytes(), 64, 48), 8)},
        BadCase{"jpeg without a frame header", u"a.jpg", Bytes{0xFF, 0xD8}.Append(zantest::JfifSegment()).U8(0xFF).U8(0xD9)},
        BadCase{"jpeg length below two", u"a.jpg", Bytes{0xFF, 0xD8, 0xFF, 0xE0, 0x00, 0x01}.Append(zantest::JpegFrame(5, 5))},
        BadCase{"jpeg zero size", u"a.jpg", zantest::JpegFile(Bytes(), 0, 48)},
        BadCase{"png without IHDR", u"a.png", Bytes().Text("\x89PNG\r\n\x1A\n").BE32(4).Text("gAMA").BE32(45455).BE32(0)},
        BadCase{"png cut in IHDR", u"a.png", Cut(Png(64, 48), 20)},
        BadCase{"tiff IFD pointing at itself", u"a.tif", zantest::TiffBuilder(true).Long(254, 0).Next(8).Build()},
        BadCase{"tiff IFD outside the file", u"a.tif", Bytes().Text("II").LE16(42).LE32(0x7FFFFFF0)},
        BadCase{"bigtiff bad offset size", u"a.tif", Bytes().Text("II").LE16(43).LE16(4).LE16(0).LE64(16)},
        BadCase{"tga with a bad depth", u"a.tga", [] { Bytes b = Tga(10, 10); b[16] = 7; return b; }()},
        BadCase{"tga only by its name", u"a.jpg", Tga(320, 240)},
        BadCase{"pcx inverted window", u"a.pcx", Pcx(10, 10, 5, 20)},
        BadCase{"wmf zero units per inch", u"a.wmf", Wmf(0, 0, 100, 100, 0)},
        BadCase{"wmf without the placeable header", u"a.wmf", Bytes().LE16(1).LE16(9).LE16(0x300).Zeros(12)},
        BadCase{"emf bad signature", u"a.emf", Emf(0, 0, 10, 10, 0x12345678)},
        BadCase{"photo cd cut before its attributes", u"a.pcd", Cut(AfterPhotoCdPad(0), 0x900)},
        BadCase{"flashpix without image contents", u"a.fpx",
                zantest::CompoundFileBuilder().Stream(u"", u"\x05SummaryInformation", Bytes().Zeros(64)).Build()},
        BadCase{"psd version 3", u"a.psd", [] { Bytes b = Psd(1, 1); b[5] = 3; return b; }()}));

// Without the TIFF reader's fallback a raw name never reports a preview's
// size from IFD0.
TEST(CameraRaw, TiffStructuredRawIsNotReadAsTiff) {
    // Both a refusal and an answer under another codec name pass, so the test holds whether or not
    // LibRaw is built in.
    const Read r = ReadBytes(Tiff(true, 160, 120), u"a.nef");
    EXPECT_FALSE(r.ok && r.facts.codec == "TIFF");
}

// LibRaw identifies camera files by their makers' structures; without a raw
// writer on this machine the test is a DNG header LibRaw accepts: TIFF with
// DNGVersion, a CFA layout and no pixel data read.
TEST(CameraRaw, DngThroughLibRaw) {
    if (!ingest::CameraRawSupported()) GTEST_SKIP() << "built without LibRaw";
    zantest::TiffBuilder t(true);
    const uint32_t w = 256, h = 128;
    // Entries go in ascending tag order, as TIFF requires. The strip at 4096 holds w * h * 2 =
    // 65536 bytes, one row of 16-bit samples after another. The inline values are packed
    // little-endian: 0x02010100 is the bytes 0, 1, 1, 2 of a 2 x 2 colour pattern, and 0x00000401
    // is DNG version 1.4.0.0.
    t.Long(254, 0).Long(256, w).Long(257, h).Short(258, 16).Short(259, 1).Short(262, 32803)
        .Data(271, 2, 5, Bytes().Text("Test").U8(0)).Data(272, 2, 5, Bytes().Text("Cam1").U8(0))
        .Long(273, 4096).Short(277, 1).Long(278, h).Long(279, w * h * 2).Short(284, 1)
        .Inline(33421, 3, 2, 0x00020002).Inline(33422, 1, 4, 0x02010100)
        .Inline(50706, 1, 4, 0x00000401).Data(50708, 2, 9, Bytes().Text("Test Cam").U8(0));
    Bytes b = t.Build();
    // Fills up to 4096, the strip offset written above, then adds the pixel data. The header has
    // to stay shorter than 4096 bytes, or the subtraction wraps.
    b.Zeros(4096 - b.size()).Zeros(w * h * 2);
    zantest::TempDir dir;
    const fs::path p = dir.Write("test.dng", b);
    FileSource file;
    ASSERT_TRUE(file.Open(p.u16string()));
    SourceHandle handle(&file);
    ingest::PictureFacts facts;
    ASSERT_TRUE(ingest::ReadPicture(ByteView(handle), p.u16string(), &facts));
    EXPECT_EQ(facts.codec, "DNG");
    EXPECT_EQ(facts.width, w);
    EXPECT_EQ(facts.height, h);
    // LibRaw's identification reads the header area; the pixel data (64 KiB
    // here) is not read as a whole.
    RecordProperty("system_reads", static_cast<int>(file.SystemReads()));
    EXPECT_LE(file.SystemReads(), 8u);
}

// ---- compound files ---------------------------------------------------------

TEST(CompoundFile, FindsStreamsInStoragesAndReadsBothChains) {
    // 5000 bytes are above the 4096-byte cutoff, so this stream is stored in ordinary sectors, ten
    // of 512 bytes, chained through the FAT. The two short streams go to the mini stream; 130
    // bytes need three mini sectors of 64, so that chain is followed as well.
    Bytes big;
    for (int i = 0; i < 5000; ++i) big.U8(static_cast<uint8_t>(i * 7));
    const Bytes file = zantest::CompoundFileBuilder()
                           .Stream(u"", u"Small", Bytes().Text("hello"))
                           .Stream(u"Store", u"Inner", Bytes().Fill(130, 0x42))
                           .Stream(u"", u"Big", big)
                           .Build();
    MemorySource memory(file.data(), file.size());
    SourceHandle handle(&memory);
    CompoundFile cf{ByteView(handle)};
    ASSERT_TRUE(cf.Open());
    // The stream was stored as "Small": names are matched without regard to case.
    const auto small = cf.Find({u"small"});
    ASSERT_TRUE(small);
    // The second argument is an upper limit, not a length to fill. 100 gives the 5 bytes there
    // are, while the limit of 10 below cuts the 130-byte stream.
    const auto s = cf.ReadStream(*small, 100);
    EXPECT_EQ(std::string(s.begin(), s.end()), "hello");
    const auto inner = cf.Find({u"Store", u"Inner"});
    ASSERT_TRUE(inner);
    EXPECT_EQ(cf.ReadStream(*inner, 1000), std::vector<uint8_t>(130, 0x42));
    EXPECT_EQ(cf.ReadStream(*inner, 10).size(), 10u);
    const auto bigId = cf.Find({u"Big"});
    ASSERT_TRUE(bigId);
    EXPECT_EQ(cf.ReadStream(*bigId, 1 << 20), big.vec());
    // A path starts at the root. A stream inside a storage is not found by its bare name, and a
    // storage that exists doesn't make up for a missing last part.
    EXPECT_FALSE(cf.Find({u"Inner"}));
    EXPECT_FALSE(cf.Find({u"Store", u"Missing"}));
}

// A FAT whose chain points back at itself, and a directory whose siblings
// form a cycle: reads stop, nothing hangs.
TEST(CompoundFile, LoopingChainsEnd) {
    Bytes big;
    big.Fill(5000, 1);
    Bytes file = zantest::CompoundFileBuilder().Stream(u"", u"Big", big).Stream(u"", u"Other", Bytes().Zeros(8)).Build();
    // FAT entry of the big stream's first sector (FAT, directory, mini FAT,
    // one mini sector: 4) made to point at itself.
    const size_t fatEntry = 512 + 4 * 4;
    // FAT entries are 32-bit little-endian, so the 4 goes into the first byte and the other three
    // are cleared.
    file[fatEntry] = 4;
    file[fatEntry + 1] = file[fatEntry + 2] = file[fatEntry + 3] = 0;
    // Entry 2 ("Other") gets entry 1 as its right sibling: 1 -> 2 -> 1.
    const size_t right = 1024 + 2 * 128 + 72;
    file[right] = 1;
    file[right + 1] = file[right + 2] = file[right + 3] = 0;
    MemorySource memory(file.data(), file.size());
    SourceHandle handle(&memory);
    CompoundFile cf{ByteView(handle)};
    ASSERT_TRUE(cf.Open());
    const auto id = cf.Find({u"Big"});
    ASSERT_TRUE(id);
    // The length must come from the directory entry: the chain never ends, and the limit of 1 MiB
    // would let far more through.
    EXPECT_EQ(cf.ReadStream(*id, 1 << 20).size(), 5000u);  // the one sector, again and again, up to the size
    // A name that isn't there makes the search go through the whole sibling tree, cycle included,
    // so it is the lookup that would hang if visited entries weren't bounded.
    EXPECT_FALSE(cf.Find({u"Nothing"}));
}

// A file past 109 FAT sectors (7 MiB with 512-byte sectors) finds the rest
// of its FAT through the DIFAT sector chain.
TEST(CompoundFile, FatSectorsBeyondTheHeaderThroughTheDifat) {
    constexpr uint32_t kEnd = 0xFFFFFFFEu, kFree = 0xFFFFFFFFu;
    // A FAT sector holds 512 / 4 = 128 entries and the header lists the FAT sectors 0 to 108.
    // Index 109 is the first that can be found only through the DIFAT. Sector 14000 is slot 14000
    // - 109 * 128 = 48 there, and all ten sectors of the stream fit in that one FAT sector.
    constexpr uint32_t kStart = 14000;  // FAT sector index 14000 / 128 = 109
    constexpr uint32_t kSectors = 10;
    // The extra 512 bytes are the header, which comes before sector 0. The buffer is about 7 MiB
    // and nearly all zeros.
    std::vector<uint8_t> file((kStart + kSectors + 1) * 512, 0);
    auto put32 = [&](size_t at, uint32_t v) {
        for (int i = 0; i < 4; ++i) file[at + i] = static_cast<uint8_t>(v >> (8 * i));
    };
    // Sector n starts at (n + 1) * 512 because the header takes the place of one sector. The
    // widening to size_t comes before the multiplication.
    auto sector = [](uint32_t n) { return (size_t{n} + 1) * 512; };
    const uint8_t signature[8] = {0xD0, 0xCF, 0x11, 0xE0, 0xA1, 0xB1, 0x1A, 0xE1};
    std::copy(signature, signature + 8, file.begin());
    // The fields checked on opening: major version 3, the byte order mark FE FF, and the shifts 9
    // and 6, which mean 512-byte sectors and 64-byte mini sectors.
    file[26] = 3;
    file[28] = 0xFE;
    file[29] = 0xFF;
    file[30] = 9;
    file[32] = 6;
    put32(44, 110);   // FAT sectors
    put32(48, 3);     // directory
    put32(56, 4096);  // mini stream cutoff
    put32(60, kEnd);  // no mini FAT
    put32(68, 1);     // first DIFAT sector
    put32(72, 1);
    put32(76, 0);     // FAT sector index 0 is sector 0
    // The header states 110 FAT sectors but leaves slots 1 to 108 free, so this FAT has holes. The
    // test needs lookups only in index 0, for the directory, and index 109, for the stream.
    for (int i = 1; i < 109; ++i) put32(76 + 4 * i, kFree);
    // DIFAT sector 1: FAT sector index 109 is sector 2; then the chain's end.
    for (int i = 0; i < 128; ++i) put32(sector(1) + 4 * i, kFree);
    put32(sector(1), 2);
    // A DIFAT sector has 127 FAT sector numbers; its last slot is the link to the next DIFAT
    // sector, here the end of the chain.
    put32(sector(1) + 127 * 4, kEnd);
    // FAT sector 0 describes sectors 0..127, FAT sector 2 sectors 13952..14079.
    for (int i = 0; i < 128; ++i) put32(sector(0) + 4 * i, kFree), put32(sector(2) + 4 * i, kFree);
    // Sectors 0 and 2 are marked as FAT sectors and sector 1 as a DIFAT sector. Sector 3 is the
    // directory, a chain of one.
    put32(sector(0) + 0, 0xFFFFFFFDu);
    put32(sector(0) + 4, 0xFFFFFFFCu);
    put32(sector(0) + 8, 0xFFFFFFFDu);
    put32(sector(0) + 12, kEnd);
    // Slots 48 to 56 each name the following sector and slot 57 ends the chain.
    for (uint32_t i = 0; i < kSectors; ++i) put32(sector(2) + 4 * ((kStart + i) % 128), i + 1 < kSectors ? kStart + i + 1 : kEnd);
    const Bytes root = zantest::CompoundEntry(u"Root Entry", 5, kFree, kFree, 1, kEnd, 0);
    // 5120 bytes lie above the cutoff of 4096, so the stream is read through the FAT. A smaller
    // one would be looked up in the mini stream, which this file doesn't have.
    const Bytes far = zantest::CompoundEntry(u"Far", 2, kFree, kFree, kFree, kStart, kSectors * 512);
    std::copy(root.vec().begin(), root.vec().end(), file.begin() + static_cast<std::ptrdiff_t>(sector(3)));
    std::copy(far.vec().begin(), far.vec().end(), file.begin() + static_cast<std::ptrdiff_t>(sector(3) + 128));
    // Every sector is filled with its own number, 1 to 10, so the last byte is 10 only if the
    // chain was followed to its end in order.
    for (uint32_t i = 0; i < kSectors * 512; ++i) file[sector(kStart) + i] = static_cast<uint8_t>(i / 512 + 1);

    MemorySource memory(file.data(), file.size());
    SourceHandle handle(&memory);
    CompoundFile cf{ByteView(handle)};
    ASSERT_TRUE(cf.Open());
    const auto id = cf.Find({u"Far"});
    ASSERT_TRUE(id);
    const std::vector<uint8_t> bytes = cf.ReadStream(*id, 1 << 20);
    // An ASSERT, because front() and back() on an empty vector are undefined.
    ASSERT_EQ(bytes.size(), kSectors * 512);
    EXPECT_EQ(bytes.front(), 1);
    EXPECT_EQ(bytes.back(), kSectors);
}

TEST(CompoundFile, RejectsOtherHeaders) {
    Bytes file = zantest::CompoundFileBuilder().Stream(u"", u"S", Bytes().Zeros(8)).Build();
    // Byte 0 belongs to the signature, 28 to the byte order mark and 30 to the sector shift. The
    // XOR flips all eight bits, so the byte is sure to differ from the valid one, and each is
    // damaged in a fresh copy.
    for (size_t at : {size_t{0}, size_t{28}, size_t{30}}) {
        Bytes bad = file;
        bad[at] ^= 0xFF;
        MemorySource memory(bad.data(), bad.size());
        SourceHandle handle(&memory);
        CompoundFile cf{ByteView(handle)};
        EXPECT_FALSE(cf.Open()) << at;
    }
}

// ---- stereo pictures --------------------------------------------------------

Bytes JpsDescriptor(uint32_t descriptor) {
    // An APP3 segment: an 8-byte identifier, the big-endian length 4 and the descriptor itself. In
    // the values used below the low byte is 1 for stereo and 0 for a single view, and the number
    // from bit 16 up selects the layout.
    return zantest::JpegSegment(0xE3, Bytes().Text("_JPSJPS_").BE16(4).BE32(descriptor));
}

// Runs one of the two stereo readers. ok must not be null and is written on each call, so a caller
// may start it at either value; the facts count only when it is true.
ingest::StereoFacts ReadStereo(const std::vector<uint8_t>& b, bool mpo, bool* ok) {
    MemorySource memory(b.data(), b.size());
    SourceHandle handle(&memory);
    ingest::StereoFacts facts;
    *ok = mpo ? ingest::ReadMpo(ByteView(handle), &facts) : ingest::ReadJps(ByteView(handle), &facts);
    return facts;
}

struct JpsCase {
    const char* name;
    Bytes segments;
    uint32_t viewWidth, viewHeight, views;
};
void PrintTo(const JpsCase& c, std::ostream* os) { *os << c.name; }

class Jps : public ::testing::TestWithParam<JpsCase> {};

TEST_P(Jps, ViewsFromTheDescriptor) {
    const JpsCase& c = GetParam();
    bool ok = false;
    const auto f = ReadStereo(zantest::JpegFile(c.segments, 1920, 1080), false, &ok);
    ASSERT_TRUE(ok);
    EXPECT_EQ(f.width, 1920u);
    EXPECT_EQ(f.height, 1080u);
    EXPECT_EQ(f.viewWidth, c.viewWidth);
    EXPECT_EQ(f.viewHeight, c.viewHeight);
    EXPECT_EQ(f.views, c.views);
}

// The frame is 1920 x 1080 throughout, and the layout decides what is halved. Side by side gives
// 1920 / 2 = 960 wide, over and under and interleaved give 1080 / 2 = 540 high, and an anaglyph
// keeps the full size for its two views. Without a descriptor the picture counts as side by side.
// An APP3 with another identifier must be passed over, not end the search.
INSTANTIATE_TEST_SUITE_P(
    Layouts, Jps,
    ::testing::Values(JpsCase{"no descriptor", zantest::JfifSegment(), 960, 1080, 2},
                      JpsCase{"side by side", JpsDescriptor(0x00020001), 960, 1080, 2},
                      JpsCase{"over and under", JpsDescriptor(0x00030001), 1920, 540, 2},
                      JpsCase{"interleaved", JpsDescriptor(0x00010001), 1920, 540, 2},
                      JpsCase{"anaglyph", JpsDescriptor(0x00040001), 1920, 1080, 2},
                      JpsCase{"monoscopic", JpsDescriptor(0x00000000), 1920, 1080, 1},
                      JpsCase{"other APP3 first", zantest::JpegSegment(0xE3, Bytes().Text("Meta")).Append(JpsDescriptor(0x00030001)),
                              1920, 540, 2}));

// Joins two JPEG files into one MPO with an index in the chosen byte order. The defaults give a
// usable index; stated and secondShift let a test spoil the picture count or the second picture's
// offset.
Bytes Mpo(bool little, uint32_t stated = 2, int32_t secondShift = 0) {
    return zantest::MpoFromJpegs(zantest::ReadFile(kMedia / "view_left.jpg"), zantest::ReadFile(kMedia / "view_right.jpg"),
                                 little, stated, secondShift);
}

TEST(Mpo, ViewsFromTheIndexAndTheFirstPicture) {
    for (bool little : {true, false}) {
        bool ok = false;
        const auto f = ReadStereo(Mpo(little), true, &ok);
        ASSERT_TRUE(ok) << little;
        // The frame and the view have the same size here, since each view is a picture of its own.
        // In a JPS the frame holds both views.
        EXPECT_EQ(f.width, 32u);
        EXPECT_EQ(f.height, 48u);
        EXPECT_EQ(f.viewWidth, 32u);
        EXPECT_EQ(f.viewHeight, 48u);
        EXPECT_EQ(f.views, 2u);
    }
}

TEST(Mpo, NotReadWithoutAUsableIndex) {
    // Starts as true, so the first check would fail if ReadStereo left the flag alone.
    bool ok = true;
    ReadStereo(zantest::ReadFile(kMedia / "view_left.jpg"), true, &ok);
    EXPECT_FALSE(ok) << "plain JPEG";
    ReadStereo(Mpo(true, 1), true, &ok);
    EXPECT_FALSE(ok) << "one picture";
    ReadStereo(Mpo(false, 2, 3), true, &ok);
    EXPECT_FALSE(ok) << "second offset misses the picture";
}

// ---- the Exif stereo scan ---------------------------------------------------

const Bytes kZor = Bytes().Text("QEXZORP3DSS").U8(0);
const Bytes kAmb = Bytes().Text("QEXAMBP3DSS").U8(0);

// Builds an APP1 with the text in the Exif IFD. IFD0 takes 8 to 25, and the Exif IFD needs 2 + 12
// + 4 = 18 bytes from 26, which puts the text at 44. These offsets count from the TIFF header, not
// from the start of the file, so they hold wherever the segment ends up.
Bytes ExifApp1(bool little, const Bytes& text, uint16_t tag = 0xF000) {
    zantest::TiffBuilder exif(little);
    // IFD0 holds the Exif pointer only; the Exif IFD follows it at 26.
    Bytes tiff = zantest::TiffBuilder(little).Long(0x8769, 26).Build();
    // Exif IFD at 26: one ASCII entry whose text sits at 44.
    auto u16 = [&](uint16_t v) { little ? tiff.LE16(v) : tiff.BE16(v); };
    auto u32 = [&](uint32_t v) { little ? tiff.LE32(v) : tiff.BE32(v); };
    u16(1);
    u16(tag);
    u16(2);
    u32(static_cast<uint32_t>(text.size()));
    u32(text.size() <= 4 ? 0 : 44);
    u32(0);
    tiff.Append(text);
    return zantest::JpegSegment(0xE1, Bytes().Text("Exif").U8(0).U8(0).Append(tiff));
}

// The APP1 block with its TIFF header's first four bytes replaced.
Bytes WithMagic(Bytes app1, char first, char second, uint8_t magic) {
    // FF E1, length, "Exif\0\0": the header starts at 10.
    app1[10] = static_cast<uint8_t>(first);
    app1[11] = static_cast<uint8_t>(second);
    // The order of the magic bytes follows the first letter alone, while the rest of the structure
    // keeps its own byte order. With 'M' on little-endian data the IFD offset 8 is read as
    // 0x08000000, far past the file, so no tag is found.
    const bool little = first == 'I';
    app1[12] = little ? magic : 0;
    app1[13] = little ? 0 : magic;
    return app1;
}

// An Exif block whose stereo text, at an offset past the segment's end,
// is the payload of a comment segment that follows.
Bytes TextAfterTheSegment() {
    // The TIFF header sits at 12 (SOI 2, marker and length 4, "Exif\0\0"
    // 6); IFD0 (8..25) points at the Exif IFD at 26 (26..43), which ends
    // the segment. The comment's marker and length take 4 bytes, so its
    // payload, the text, starts 48 bytes into the structure.
    Bytes tiff = zantest::TiffBuilder(true).Long(0x8769, 26).Build();
    tiff.LE16(1).LE16(0xF000).LE16(2).LE32(12).LE32(48).LE32(0);
    Bytes segments = zantest::JpegSegment(0xE1, Bytes().Text("Exif").U8(0).U8(0).Append(tiff));
    // The comment segment must follow directly. Anything put between the two would move the text
    // away from offset 48.
    segments.Append(zantest::JpegSegment(0xFE, kZor));
    return zantest::JpegFile(segments, 8, 8);
}

bool ScanBytes(const std::vector<uint8_t>& b) {
    MemorySource memory(b.data(), b.size());
    SourceHandle handle(&memory);
    return HasExifStereoTag(ByteView(handle));
}

struct ExifCase {
    const char* name;
    Bytes file;
    bool stereo;
};
void PrintTo(const ExifCase& c, std::ostream* os) { *os << c.name; }

class ExifScan : public ::testing::TestWithParam<ExifCase> {};

TEST_P(ExifScan, FindsTheStereoTag) { EXPECT_EQ(ScanBytes(GetParam().file), GetParam().stereo); }

// The text has to match as a whole: its eleven characters pass with or without the NUL, and one
// more character fails. The tag number must match too. An APP1 that isn't Exif ends the scan even
// though a tagged one comes after it, whereas segments of other types are stepped over.
INSTANTIATE_TEST_SUITE_P(
    Tags, ExifScan,
    ::testing::Values(
        ExifCase{"II tag", zantest::JpegFile(ExifApp1(true, kZor), 8, 8), true},
        ExifCase{"MM tag", zantest::JpegFile(ExifApp1(false, kAmb), 8, 8), true},
        // APP0 before APP1: the next marker is at the length's start + length.
        ExifCase{"after JFIF", zantest::JpegFile(zantest::JfifSegment().Append(ExifApp1(true, kZor)), 8, 8), true},
        ExifCase{"after two other segments",
                 zantest::JpegFile(zantest::JfifSegment().Append(zantest::JpegSegment(0xDB, Bytes().Zeros(65))).Append(ExifApp1(false, kZor)), 8, 8),
                 true},
        ExifCase{"text without NUL at the count's end", zantest::JpegFile(ExifApp1(true, Bytes().Text("QEXZORP3DSS")), 8, 8), true},
        ExifCase{"longer text", zantest::JpegFile(ExifApp1(true, Bytes().Text("QEXZORP3DSSX").U8(0)), 8, 8), false},
        ExifCase{"other text", zantest::JpegFile(ExifApp1(true, Bytes().Text("Something").U8(0)), 8, 8), false},
        ExifCase{"other tag", zantest::JpegFile(ExifApp1(true, kZor, 0xF001), 8, 8), false},
        ExifCase{"XMP APP1 first ends the scan",
                 zantest::JpegFile(zantest::JpegSegment(0xE1, Bytes().Text("http://ns.adobe.com/xap/1.0/").U8(0)).Append(ExifApp1(true, kZor)), 8, 8),
                 false},
        ExifCase{"not a JPEG", Bytes().Text("GIF89a").Append(ExifApp1(true, kZor)), false},
        // Without SOS or EOI the walk ends at the end of the data.
        ExifCase{"no scan, no tag", Bytes{0xFF, 0xD8}.Append(zantest::JfifSegment()), false},
        ExifCase{"garbage after a segment", Bytes{0xFF, 0xD8}.Append(zantest::JfifSegment()).Text("garbage"), false},
        ExifCase{"length below two", Bytes{0xFF, 0xD8, 0xFF, 0xE0, 0x00, 0x00, 0xFF, 0xE0}, false},
        ExifCase{"IFD offset past the file", zantest::JpegFile(zantest::JpegSegment(0xE1, Bytes().Text("Exif").U8(0).U8(0).Text("II").LE16(42).LE32(5000)), 8, 8), false},
        // The header is read loosely: "I" first means little-endian, any
        // other byte big-endian, and the 42 is not checked.
        ExifCase{"not 42", zantest::JpegFile(WithMagic(ExifApp1(true, kZor), 'I', 'I', 43), 8, 8), true},
        ExifCase{"I and another byte", zantest::JpegFile(WithMagic(ExifApp1(true, kZor), 'I', 'x', 42), 8, 8), true},
        ExifCase{"neither I nor M", zantest::JpegFile(WithMagic(ExifApp1(false, kZor), 'x', 'x', 42), 8, 8), true},
        ExifCase{"M on a little-endian structure", zantest::JpegFile(WithMagic(ExifApp1(true, kZor), 'M', 'M', 42), 8, 8), false},
        // The text lies past the APP1 segment, in the next segment.
        ExifCase{"text after the segment", TextAfterTheSegment(), true}));

TEST(ExifScan, RealFilesFromExiftool) {
    EXPECT_TRUE(ScanBytes(zantest::ReadFile(kMedia / "stereo_exif_tag_ii.jpg")));
    EXPECT_TRUE(ScanBytes(zantest::ReadFile(kMedia / "stereo_exif_tag_mm.jpg")));
    // The negative case keeps a scan that says yes to every real file from passing.
    EXPECT_FALSE(ScanBytes(zantest::ReadFile(kMedia / "picture_320x200_exif.jpg")));
}

// A file of tiny segments ends at the walk's cap, not at the end of time.
TEST(JpegMarkerWalk, ManySegmentsEnd) {
    Bytes b{0xFF, 0xD8};
    // The length 2 counts only its own two bytes, so each comment segment is empty and takes 4
    // bytes. It is the smallest step the walk can make, and the data holds 10000 of them.
    for (int i = 0; i < 10000; ++i) b.U8(0xFF).U8(0xFE).BE16(2);
    MemorySource memory(b.data(), b.size());
    SourceHandle handle(&memory);
    JpegMarkerWalk walk{ByteView(handle)};
    JpegSegment s;
    int n = 0;
    while (walk.Next(&s)) ++n;
    // Fewer than 10000 shows that the walk stopped at its cap and not at the end of the data. More
    // than 1000 keeps the cap from being set so low that files with many segments are cut short.
    EXPECT_LT(n, 10000);
    EXPECT_GT(n, 1000);
}

}  // namespace
}  // namespace zan
