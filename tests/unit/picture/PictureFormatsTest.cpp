// The picture formats beyond the original table, through the picture
// component's reader: HEIF and AVIF items, WebP chunks, JPEG XL headers,
// JPEG 2000 boxes and codestreams, icon directories, CR3 movie boxes and
// the camera raw files LibRaw cannot open; the signatures the type check
// probes; hostile headers; 4 GiB files read in one or two reads.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <optional>
#include <string>

#include "formats/PictureSignatures.h"
#include "io/ByteView.h"
#include "io/FileSource.h"
#include "io/MemorySource.h"
#include "io/SourceHandle.h"
#include "plugins/PicIngest/PictureReader.h"
#include "plugins/PicIngest/WebpImage.h"
#include "unit/picture/PictureFormatsBuilders.h"
#include "unit/picture/PictureTestSupport.h"

namespace zan {
namespace {

using zantest::Bytes;
using zantest::HeifBuilder;
namespace fs = std::filesystem;

// What one call of the reader gave back. The facts mean something only when ok is true, so tests
// assert ok before they look at them, or expect a value that a failed read would not leave.
struct Read {
    bool ok = false;
    ingest::PictureFacts facts;
};

// Runs the picture reader over bytes in memory. The path is only a name handed to the reader and
// no such file needs to exist, so a case can pair any content with any extension. The source and
// the handle live until the return, which covers the whole read.
Read ReadBytes(const std::vector<uint8_t>& bytes, std::u16string_view path) {
    MemorySource memory(bytes.data(), bytes.size());
    SourceHandle handle(&memory);
    Read r;
    r.ok = ingest::ReadPicture(ByteView(handle), path, &r.facts);
    return r;
}

// What a reader found, as the cases below state it.
struct Found {
    // The defaults let a case stop at the last fact that differs from them. What is left out is
    // still compared: a case that gives no turn expects the reader to report none, and one that
    // gives no maker expects an empty string.
    Found(std::string c, uint32_t w, uint32_t h, std::optional<uint32_t> turn = std::nullopt, bool mirror = false,
          uint32_t imageCount = 0, uint32_t frameCount = 0, bool hasAlpha = false, bool isAnimated = false,
          std::string maker = "")
        : codec(std::move(c)), width(w), height(h), rotation(turn), mirrored(mirror), images(imageCount),
          frames(frameCount), alpha(hasAlpha), animated(isAnimated), make(std::move(maker)) {}
    std::string codec;
    uint32_t width = 0, height = 0;
    // The turn, when the format gives one of its own (HEIF, JPEG XL).
    std::optional<uint32_t> rotation;
    bool mirrored = false;
    uint32_t images = 0, frames = 0;
    bool alpha = false, animated = false;
    std::string make;
};

// One row of the tables below: a name for gtest's output, the path given to the reader, the file's
// bytes and the facts expected from them.
struct FormatCase {
    const char* name;
    const char16_t* path;
    Bytes bytes;
    Found want;
};
// gtest finds this by its name and argument type. Without it a failing case would be printed as a
// dump of the struct's raw bytes.
void PrintTo(const FormatCase& c, std::ostream* os) { *os << c.name; }

// Shared by the suites of all the formats below, each of which adds its rows with its own
// INSTANTIATE_TEST_SUITE_P. It holds no state, so the order of the cases does not matter.
class PictureFormat : public ::testing::TestWithParam<FormatCase> {};

TEST_P(PictureFormat, FactsFromTheHeader) {
    const FormatCase& c = GetParam();
    const Read r = ReadBytes(c.bytes, c.path);
    ASSERT_TRUE(r.ok);
    const ingest::PictureFacts& f = r.facts;
    EXPECT_EQ(f.codec, c.want.codec);
    EXPECT_EQ(f.width, c.want.width);
    EXPECT_EQ(f.height, c.want.height);
    // The rotation counts only when transformKnown is set. This keeps a known turn of 0 apart from
    // no turn at all: a HEIC without irot must give 0u, a WebP must give nullopt.
    EXPECT_EQ(f.transformKnown ? std::optional<uint32_t>(f.rotation) : std::nullopt, c.want.rotation);
    EXPECT_EQ(f.mirrored, c.want.mirrored);
    EXPECT_EQ(f.imageCount, c.want.images);
    EXPECT_EQ(f.frameCount, c.want.frames);
    EXPECT_EQ(f.alpha, c.want.alpha);
    EXPECT_EQ(f.animated, c.want.animated);
    EXPECT_EQ(f.exif.make, c.want.make);
}

// ---- HEIF and AVIF ----------------------------------------------------------

Bytes Turned(uint8_t angle, bool mirror) {
    // A picture of 4032 x 3024 with one irot box and, if asked, an imir box. The angle counts
    // quarter turns anticlockwise, while the expected rotation is in degrees clockwise: 1 gives
    // 360 - 90 = 270, 3 gives 90, 2 gives 180.
    HeifBuilder b;
    b.Item(1, "hvc1").Primary(1);
    // Property numbers the boxes in the order of the calls, and a braced list is evaluated from
    // left to right, so ispe gets index 1 and irot index 2.
    std::vector<uint16_t> props = {b.Property(HeifBuilder::Ispe(4032, 3024)), b.Property(HeifBuilder::Irot(angle))};
    // The mirror is associated after the turn. HEIF applies transforms in the order of their
    // association, so moving this line up would describe another picture.
    if (mirror) props.push_back(b.Property(HeifBuilder::Imir(0)));
    return b.Associate(1, props).Data(1, Bytes().Zeros(8)).Build();
}

// A phone's picture: a grid of two tiles (hidden, inputs of the grid)
// whose output size is in idat, a thumbnail, an alpha plane, a second
// image, and the Exif item that describes the grid.
Bytes PhoneHeif(bool gridIspe) {
    HeifBuilder b;
    // Item 1 is the grid, 2 and 3 its hidden tiles, 4 the thumbnail, 5 the alpha plane, 6 the
    // second image and 7 the Exif block. Only 1 and 6 count as images, hence the expected count of
    // 2.
    b.Item(1, "grid").Item(2, "hvc1", true).Item(3, "hvc1", true).Item(4, "hvc1").Item(5, "hvc1").Item(6, "hvc1")
        .Item(7, "Exif").Primary(1);
    const uint16_t tile = b.Property(HeifBuilder::Ispe(512, 512));
    const uint16_t grid = b.Property(HeifBuilder::Ispe(1024, 512));
    const uint16_t small = b.Property(HeifBuilder::Ispe(160, 80));
    const uint16_t alpha = b.Property(HeifBuilder::AuxC("urn:mpeg:mpegB:cicp:systems:auxiliary:alpha"));
    // One quarter turn anticlockwise, expected as 270. The Exif block below says orientation 6,
    // which would be 90, so the result shows which of the two was used.
    const uint16_t rot = b.Property(HeifBuilder::Irot(1));
    // Without its own ispe the grid's size can come only from its data in idat, 1024 x 512. The
    // tiles' 512 x 512 would be the wrong answer.
    if (gridIspe) {
        b.Associate(1, {grid, rot});
    } else {
        b.Associate(1, {rot});
    }
    b.Associate(2, {tile}).Associate(3, {tile}).Associate(4, {small}).Associate(5, {grid, alpha}).Associate(6, {grid});
    // The directions differ: dimg runs from the grid to its tiles, while thumbnail, alpha plane
    // and Exif each point from themselves to item 1.
    b.Reference("dimg", 1, {2, 3}).Reference("thmb", 4, {1}).Reference("auxl", 5, {1}).Reference("cdsc", 7, {1});
    // Grid data: version, flags (16-bit sizes), rows - 1, columns - 1, width, height.
    b.Data(1, Bytes().U8(0).U8(0).U8(0).U8(1).BE16(1024).BE16(512), /*inIdat*/ true);
    zantest::ExifBuilder exif(false);
    exif.Ifd0Text(0x010F, "Phone").Orientation(6);
    // The leading 6 is the offset from the end of this field to the TIFF header. It skips the four
    // letters and two zeros written next.
    b.Data(7, Bytes().BE32(6).Text("Exif").U8(0).U8(0).Append(exif.Build()));
    return b.Build();
}

// Width and height are expected as coded, not swapped by a quarter turn: 4032 x 3024 comes with a
// rotation of 270 or 90. The renamed case shows that the content and not the extension decides the
// codec.
INSTANTIATE_TEST_SUITE_P(
    Heif, PictureFormat,
    ::testing::Values(
        FormatCase{"heic primary", u"a.heic", zantest::HeifPicture(4032, 3024), {"HEIC", 4032, 3024, 0u, false, 1}},
        FormatCase{"avif primary", u"a.avif", zantest::HeifPicture(1920, 1080, "av01", "avif"), {"AVIF", 1920, 1080, 0u, false, 1}},
        FormatCase{"renamed heic", u"a.jpg", zantest::HeifPicture(640, 480), {"HEIC", 640, 480, 0u, false, 1}},
        FormatCase{"a quarter turn anticlockwise", u"a.heic", Turned(1, false), {"HEIC", 4032, 3024, 270u, false, 1}},
        FormatCase{"three quarter turns anticlockwise", u"a.heic", Turned(3, false), {"HEIC", 4032, 3024, 90u, false, 1}},
        FormatCase{"turned and mirrored", u"a.heic", Turned(2, true), {"HEIC", 4032, 3024, 180u, true, 1}},
        // The Exif orientation does not turn a HEIF picture: irot does.
        FormatCase{"grid with alpha, thumbnail and Exif", u"a.heic", PhoneHeif(true),
                   {"HEIC", 1024, 512, 270u, false, 2, 0, true, false, "Phone"}},
        FormatCase{"grid sized by its data", u"a.heic", PhoneHeif(false),
                   {"HEIC", 1024, 512, 270u, false, 2, 0, true, false, "Phone"}}));

// An AVIF sequence: a still primary image and a movie track of frames.
TEST(Heif, SequenceFramesFromThePictureTrack) {
    Bytes moov;
    moov.OpenBox("moov").OpenBox("trak").OpenBox("mdia");
    moov.OpenBox("hdlr").BE32(0).BE32(0).Text("pict").Zeros(12).U8(0).Close();
    // The stsz box holds version and flags, a common sample size of 0 and the count 12, but no
    // table of sizes after it. The frame count must come from that count alone.
    moov.OpenBox("minf").OpenBox("stbl").OpenBox("stsz").BE32(0).BE32(0).BE32(12).Close().Close().Close();
    // Closes run from the inside out: the line above ends stsz, stbl and minf, this one mdia, trak
    // and moov.
    moov.Close().Close().Close();
    HeifBuilder b("avis", {"avif", "msf1", "mif1"});
    b.Item(1, "av01").Primary(1);
    // After places the moov behind mdat, so the reader has to step over the picture data to find
    // the track.
    b.Associate(1, {b.Property(HeifBuilder::Ispe(64, 48))}).Data(1, Bytes().Zeros(8)).After(moov);
    const Read r = ReadBytes(b.Build(), u"a.avif");
    ASSERT_TRUE(r.ok);
    EXPECT_EQ(r.facts.codec, "AVIF");
    EXPECT_TRUE(r.facts.animated);
    EXPECT_EQ(r.facts.frameCount, 12u);
}

// ---- WebP -------------------------------------------------------------------

Bytes Vp8(uint16_t w, uint16_t h) { return Bytes().LE24(0x00).BE24(0x9D012A).LE16(w).LE16(h).Zeros(10); }
// A lossless header: the byte 0x2F, then 14 bits of width less one, 14 bits of height less one,
// the alpha bit at 28 and the version from bit 29. For 16383 x 2 the fields are 16382 and 1. A
// side above 16384 would spill into the next field.
Bytes Vp8l(uint32_t w, uint32_t h, bool alpha) {
    return Bytes().U8(0x2F).LE32((w - 1) | ((h - 1) << 14) | (alpha ? 1u << 28 : 0)).Zeros(8);
}
// Flags used here are 0x02 for animation, 0x08 for Exif and 0x10 for alpha. The canvas is stored
// less one in 24 bits, so 16777216 is written as 0xFFFFFF, the largest value that fits.
Bytes Vp8x(uint8_t flags, uint32_t w, uint32_t h) { return Bytes().U8(flags).Zeros(3).LE24(w - 1).LE24(h - 1); }
Bytes Webp(const Bytes& chunks) { return Bytes().OpenChunk("RIFF").Text("WEBP").Append(chunks).Close(); }
// A frame header of 16 zero bytes, then a 10 x 10 lossless image. Its size differs from the 640 x
// 480 canvas, so a reader that took the frame's size for the picture's would be noticed.
Bytes Frame() { return Bytes().Zeros(12).U8(0).U8(0).U8(0).U8(0).Chunk("VP8L", Vp8l(10, 10, false)); }

// Writes frames + 2 chunks, as VP8X and ANIM come first. The test of the chunk cap relies on that
// sum.
Bytes Animated(int frames) {
    Bytes chunks = Bytes().Chunk("VP8X", Vp8x(0x02, 640, 480)).Chunk("ANIM", Bytes().Zeros(6));
    for (int i = 0; i < frames; ++i) chunks.Chunk("ANMF", Frame());
    return Webp(chunks);
}

// The Exif chunk with or without the six bytes that JPEG puts before the TIFF header. Both must
// give the same maker. The chunk comes after the image, so the walk cannot stop once it knows the
// size.
Bytes WebpExif(bool prefix) {
    zantest::ExifBuilder exif(true);
    exif.Ifd0Text(0x010F, "WebMaker");
    Bytes block = prefix ? Bytes().Text("Exif").U8(0).U8(0).Append(exif.Build()) : exif.Build();
    return Webp(Bytes().Chunk("VP8X", Vp8x(0x08, 300, 200)).Chunk("VP8 ", Vp8(300, 200)).Chunk("EXIF", block));
}

// In the lossy case 1920 | 0x4000 sets a scaling bit above the 14 bits of the width, which the
// reader must mask off to get 1920. In the extended case the canvas is 16777216 wide and the VP8
// frame only 16: the canvas is the picture's size.
INSTANTIATE_TEST_SUITE_P(
    Webp, PictureFormat,
    ::testing::Values(
        FormatCase{"lossy", u"a.webp", Webp(Bytes().Chunk("VP8 ", Vp8(1920 | 0x4000, 1080))), {"WEBP", 1920, 1080}},
        FormatCase{"lossless with alpha", u"a.webp", Webp(Bytes().Chunk("VP8L", Vp8l(16383, 2, true))),
                   {"WEBP", 16383, 2, std::nullopt, false, 0, 0, true}},
        FormatCase{"extended with alpha", u"a.webp",
                   Webp(Bytes().Chunk("VP8X", Vp8x(0x10, 16777216, 3)).Chunk("ALPH", Bytes().Zeros(4)).Chunk("VP8 ", Vp8(16, 3))),
                   {"WEBP", 16777216, 3, std::nullopt, false, 0, 0, true}},
        FormatCase{"animation of three frames", u"a.webp", Animated(3), {"WEBP", 640, 480, std::nullopt, false, 0, 3, false, true}},
        FormatCase{"Exif without its prefix", u"a.webp", WebpExif(false), {"WEBP", 300, 200, std::nullopt, false, 0, 0, false, false, "WebMaker"}},
        FormatCase{"Exif with its prefix", u"a.webp", WebpExif(true), {"WEBP", 300, 200, std::nullopt, false, 0, 0, false, false, "WebMaker"}}));

// Frames are counted up to the walk's cap; beyond it the count is unknown
// rather than wrong.
TEST(Webp, FramesBeyondTheWalkAreNotCounted) {
    // VP8X and ANIM, then the frames: exactly the cap of chunks.
    const Read within = ReadBytes(Animated(static_cast<int>(ingest::kMaxWebpChunks) - 2), u"a.webp");
    // No assertion on ok is needed first: a failed read could not give this count.
    EXPECT_EQ(within.facts.frameCount, ingest::kMaxWebpChunks - 2);
    // One frame more makes the cap plus one chunks. The count then falls back to 0, which stands
    // for unknown, while the animation flag is still found because VP8X is the first chunk.
    const Read beyond = ReadBytes(Animated(static_cast<int>(ingest::kMaxWebpChunks) - 1), u"a.webp");
    ASSERT_TRUE(beyond.ok);
    EXPECT_TRUE(beyond.facts.animated);
    EXPECT_EQ(beyond.facts.frameCount, 0u);
}

// ---- JPEG XL ----------------------------------------------------------------

// The first bytes cjxl wrote for the 64 x 48 gradient (tests/media/picture/
// jxl_codestream.jxl): the small size form with the ratio 4:3.
Bytes CjxlHeader() { return Bytes{0xFF, 0x0A, 0xCB, 0xF0, 0x93, 0x50, 0xB9, 0xB7, 0x8A, 0x20, 0x00, 0x12}; }

// Wraps a payload in a box of any type. The JPEG 2000 cases below use it too, as both containers
// share the box layout.
Bytes JxlBox(const char* type, const Bytes& payload) { return Bytes().OpenBox(type).Append(payload).Close(); }
Bytes JxlContainer(const Bytes& boxes) {
    // The signature box is exactly 12 bytes: its size, its type and four fixed bytes. The ftyp box
    // and the caller's boxes follow it.
    return Bytes().BE32(12).Text("JXL ").BE32(0x0D0A870A).Append(JxlBox("ftyp", Bytes().Text("jxl ").BE32(0).Text("jxl "))).Append(boxes);
}
// The codestream cut after `cut` bytes into two jxlp parts.
Bytes SplitCodestream(const Bytes& codestream, size_t cut) {
    // Each jxlp part starts with a four-byte number whose top bit marks the last part, so 0 is the
    // first part and 0x80000001 the second and last. These four bytes are not codestream and must
    // be dropped when the parts are joined.
    Bytes first = Bytes().BE32(0), second = Bytes().BE32(0x80000001);
    // Both arms of the conditional are variables of the same type, so it yields the variable
    // itself and U8 appends to it, not to a copy.
    for (size_t i = 0; i < codestream.size(); ++i) (i < cut ? first : second).U8(codestream[i]);
    return JxlBox("jxlp", first).Append(JxlBox("jxlp", second));
}

// Orientation 6 is expected as 90, 8 as 270, and 5 as 270 with a mirror; the size stays as coded.
// The split after 5 bytes falls at bit 40, inside the 30-bit height that starts at bit 19, so
// neither part holds the size alone. The animated case expects 0 frames, for the header states no
// count.
INSTANTIATE_TEST_SUITE_P(
    Jxl, PictureFormat,
    ::testing::Values(
        FormatCase{"cjxl's codestream", u"a.jxl", CjxlHeader(), {"JXL", 64, 48, 0u}},
        FormatCase{"large sizes", u"a.jxl", zantest::JxlCodestream(40000, 30000), {"JXL", 40000, 30000, 0u}},
        FormatCase{"turned", u"a.jxl", zantest::JxlCodestream(400, 300, 6), {"JXL", 400, 300, 90u}},
        FormatCase{"transposed", u"a.jxl", zantest::JxlCodestream(400, 300, 5), {"JXL", 400, 300, 270u, true}},
        FormatCase{"animated with alpha", u"a.jxl", zantest::JxlCodestream(400, 300, 1, true, true),
                   {"JXL", 400, 300, 0u, false, 0, 0, true, true}},
        FormatCase{"container, whole codestream", u"a.jxl", JxlContainer(JxlBox("jxlc", CjxlHeader())), {"JXL", 64, 48, 0u}},
        FormatCase{"container, header across two parts", u"a.jxl",
                   JxlContainer(SplitCodestream(zantest::JxlCodestream(400, 300, 8), 5)), {"JXL", 400, 300, 270u}},
        FormatCase{"container with Exif", u"a.jxl",
                   JxlContainer(JxlBox("Exif", Bytes().BE32(0).Append([] {
                                   // The box starts with a four-byte offset to the TIFF header,
                                   // written as 0 just before this, so the TIFF data follows at
                                   // once with no prefix.
                                   zantest::ExifBuilder e(true);
                                   e.Ifd0Text(0x010F, "JxlMaker");
                                   return e.Build();
                               }())).Append(JxlBox("jxlc", CjxlHeader()))),
                   {"JXL", 64, 48, 0u, false, 0, 0, false, false, "JxlMaker"}}));

// ---- JPEG 2000 ----------------------------------------------------------------

Bytes Siz(uint32_t xsiz, uint32_t ysiz, uint32_t xo, uint32_t yo) {
    // The size field counts itself: 2 bytes, 2 of capabilities and 16 of the four sizes leave 21
    // of the 41, which the 24 zeros cover. The picture is the grid less its offset: 5000 - 1000 =
    // 4000 wide and 4000 - 500 = 3500 high.
    return Bytes().BE16(0xFF4F).BE16(0xFF51).BE16(41).BE16(0).BE32(xsiz).BE32(ysiz).BE32(xo).BE32(yo).Zeros(24);
}
// The brand decides the codec expected: "jp2 " gives JP2 and "jpx " gives JPX.
Bytes Jp2(const char* brand, const Bytes& boxes) {
    return Bytes().BE32(12).Text("jP  ").BE32(0x0D0A870A).OpenBox("ftyp").Text(brand).BE32(0).Text(brand).Close().Append(boxes);
}
Bytes Jp2h(uint32_t w, uint32_t h) {
    // The ihdr box stores the height before the width, the reverse of the argument order. The 6000
    // x 4000 case would show a swap.
    return Bytes().OpenBox("jp2h").OpenBox("ihdr").BE32(h).BE32(w).BE16(3).U8(7).U8(7).U8(0).U8(0).Close().Close();
}
// Exactly 16 characters with no zero at the end, the full length of a box's uuid. A string literal
// would carry a 17th byte and not fit the array.
const uint8_t kExifUuid[16] = {'J', 'p', 'g', 'T', 'i', 'f', 'f', 'E', 'x', 'i', 'f', '-', '>', 'J', 'P', '2'};
// A uuid box: the 16 bytes of the id, then the TIFF data directly. In its test case it comes after
// the codestream box, which the reader must step over to reach it.
Bytes Jp2Exif() {
    zantest::ExifBuilder e(false);
    e.Ifd0Text(0x010F, "J2Maker");
    Bytes box;
    box.OpenBox("uuid");
    for (uint8_t c : kExifUuid) box.U8(c);
    return box.Append(e.Build()).Close();
}

// These formats expect no turn of their own. The jpx case has no jp2h box, so its 320 x 240 can
// come only from the codestream's own header.
INSTANTIATE_TEST_SUITE_P(
    Jpeg2000, PictureFormat,
    ::testing::Values(
        FormatCase{"codestream less its offset", u"a.j2k", Siz(5000, 4000, 1000, 500), {"J2K", 4000, 3500}},
        FormatCase{"jp2 image header", u"a.jp2", Jp2("jp2 ", Jp2h(6000, 4000).Append(JxlBox("jp2c", Siz(6000, 4000, 0, 0)))),
                   {"JP2", 6000, 4000}},
        FormatCase{"jpx without a header box", u"a.jpf", Jp2("jpx ", JxlBox("jp2c", Siz(320, 240, 0, 0))), {"JPX", 320, 240}},
        FormatCase{"jp2 with Exif after the codestream", u"a.jp2",
                   Jp2("jp2 ", Jp2h(64, 48).Append(JxlBox("jp2c", Siz(64, 48, 0, 0))).Append(Jp2Exif())),
                   {"JP2", 64, 48, std::nullopt, false, 0, 0, false, false, "J2Maker"}}));

// ---- icons and cursors --------------------------------------------------------

struct IconEntry {
    uint8_t w, h;
    Bytes image;
};
// Writes a directory and then the images. Type 1 is an icon, type 2 a cursor.
Bytes Icon(uint16_t type, const std::vector<IconEntry>& entries) {
    Bytes b = Bytes().LE16(0).LE16(type).LE16(static_cast<uint16_t>(entries.size()));
    // The first image starts after the 6-byte header and 16 bytes for each entry. With three
    // entries that is 6 + 48 = 54, and as each bitmap here takes 40 bytes, the others start at 94
    // and 134.
    uint32_t offset = 6 + 16 * static_cast<uint32_t>(entries.size());
    for (const IconEntry& e : entries) {
        b.U8(e.w).U8(e.h).U8(0).U8(0).LE16(1).LE16(32).LE32(static_cast<uint32_t>(e.image.size())).LE32(offset);
        offset += static_cast<uint32_t>(e.image.size());
    }
    // The images must follow in the order of the entries, since the offsets above were summed in
    // that order.
    for (const IconEntry& e : entries) b.Append(e.image);
    return b;
}
// An icon's bitmap header states twice the height, because the colour rows and the mask rows are
// counted together. The 256 case stores 512, and the reader has to halve it. No pixels follow.
Bytes Bitmap(uint32_t w, uint32_t h) { return Bytes().LE32(40).LE32(w).LE32(h * 2).LE16(1).LE16(32).Zeros(24); }
// The signature and the IHDR chunk only. The 7 zeros are the last 3 of its 13 data bytes and the 4
// bytes of its CRC.
Bytes PngHeader(uint32_t w, uint32_t h) {
    return Bytes().Text("\x89PNG\r\n\x1A\n").BE32(13).Text("IHDR").BE32(w).BE32(h).U8(8).U8(6).Zeros(7);
}

// The largest entry of the first case sits in the middle, so taking the first or the last would
// fail. The image count is the number of directory entries.
INSTANTIATE_TEST_SUITE_P(
    Icons, PictureFormat,
    ::testing::Values(
        FormatCase{"largest of three", u"a.ico", Icon(1, {{16, 16, Bitmap(16, 16)}, {48, 48, Bitmap(48, 48)}, {32, 32, Bitmap(32, 32)}}),
                   {"ICO", 48, 48, std::nullopt, false, 3}},
        // Width and height bytes of 0 stand for 256 or more: the image's
        // own header says how much.
        FormatCase{"512 as PNG", u"a.ico", Icon(1, {{32, 32, Bitmap(32, 32)}, {0, 0, PngHeader(512, 512)}}),
                   {"ICO", 512, 512, std::nullopt, false, 2}},
        FormatCase{"256 as bitmap", u"a.ico", Icon(1, {{0, 0, Bitmap(256, 256)}}), {"ICO", 256, 256, std::nullopt, false, 1}},
        FormatCase{"cursor", u"a.cur", Icon(2, {{32, 32, Bitmap(32, 32)}}), {"CUR", 32, 32, std::nullopt, false, 1}}));

// ---- CR3 and the camera raw files LibRaw cannot open ----------------------------

const uint8_t kCanonUuid[16] = {0x85, 0xC0, 0xB6, 0x87, 0x82, 0x0F, 0x11, 0xE0, 0x81, 0x11, 0xF4, 0xCE, 0x46, 0x2B, 0x6A, 0x48};

Bytes CrawTrack(uint16_t w, uint16_t h) {
    Bytes t;
    t.OpenBox("trak").OpenBox("mdia").OpenBox("minf").OpenBox("stbl").OpenBox("stsd").BE32(0).BE32(1);
    // The sample entry follows the layout of a video entry: 6 reserved bytes, a data reference
    // index and 16 more bytes put width and height at byte 24 of the payload.
    t.OpenBox("CRAW").Zeros(6).BE16(1).Zeros(16).BE16(w).BE16(h).Zeros(50).Close();
    return t.Close().Close().Close().Close().Close();
}

// A CR3 file's header: the Canon box with the Exif directories, and the
// tracks of the full-size preview, the small raw and the raw image.
Bytes Cr3() {
    // Three separate TIFF streams. Each keeps its tags in its own first directory, which is why
    // the Exif and GPS tags are also written with the Ifd0 calls. Only the box a stream is in,
    // CMT1, CMT2 or CMT4, tells what its tag numbers mean.
    zantest::ExifBuilder ifd0(true), exif(true), gps(true);
    ifd0.Ifd0Text(0x010F, "Canon").Ifd0Text(0x0110, "Canon EOS R5").Orientation(8);
    exif.Ifd0Text(0x9003, "2023:07:08 09:10:11").Ifd0Text(0x9011, "+01:00");
    // Type 5 with a count of 3: degrees, minutes and seconds as fractions. 10 degrees 30 minutes
    // is 10 + 30/60 = 10.5, and the longitude below is 20 + 15/60 = 20.25.
    gps.Ifd0Text(1, "N").Ifd0(2, 5, 3, gps.Rational(10, 1).Append(gps.Rational(30, 1)).Append(gps.Rational(0, 1)));
    gps.Ifd0Text(3, "E").Ifd0(4, 5, 3, gps.Rational(20, 1).Append(gps.Rational(15, 1)).Append(gps.Rational(0, 1)));
    Bytes canon;
    canon.OpenBox("uuid");
    for (uint8_t c : kCanonUuid) canon.U8(c);
    canon.OpenBox("CNCV").Text("CanonCR3_001/00.09.00/00.00.00").Close();
    canon.OpenBox("CMT1").Append(ifd0.Build()).Close().OpenBox("CMT2").Append(exif.Build()).Close();
    canon.OpenBox("CMT4").Append(gps.Build()).Close().Close();
    Bytes b;
    b.OpenBox("ftyp").Text("crx ").BE32(1).Text("crx ").Text("isom").Close();
    // The moov box stays open here and is closed after the last track on the next line, so the
    // Canon box and all three tracks lie inside it.
    b.OpenBox("moov").Append(canon).OpenBox("mvhd").Zeros(100).Close();
    b.Append(CrawTrack(8192, 5464)).Append(CrawTrack(2048, 1366)).Append(CrawTrack(8352, 5586)).Close();
    return b.OpenBox("mdat").Zeros(64).Close();
}

TEST(CameraRaw, Cr3FromItsMovieBoxes) {
    // The second name says nothing of the format, so the file must be known by its content.
    for (const char16_t* name : {u"IMG_0001.CR3", u"renamed.dat"}) {
        const Read r = ReadBytes(Cr3(), name);
        ASSERT_TRUE(r.ok);
        EXPECT_EQ(r.facts.codec, "CR3");
        // The largest picture its tracks hold: the raw image's.
        EXPECT_EQ(r.facts.width, 8352u);
        EXPECT_EQ(r.facts.height, 5586u);
        EXPECT_EQ(r.facts.exif.make, "Canon");
        EXPECT_EQ(r.facts.exif.model, "Canon EOS R5");
        EXPECT_EQ(r.facts.exif.orientation, 8u);
        EXPECT_EQ(r.facts.exif.dateTimeOriginal, "2023:07:08 09:10:11");
        EXPECT_EQ(r.facts.exif.offsetTimeOriginal, "+01:00");
        EXPECT_TRUE(r.facts.exif.hasPosition);
        EXPECT_NEAR(r.facts.exif.latitude, 10.5, 1e-9);
        EXPECT_NEAR(r.facts.exif.longitude, 20.25, 1e-9);
    }
}

// A TIFF-based raw file LibRaw does not know (no maker it identifies): the
// largest image of its TIFF structure, along the IFD chain and the
// SubIFDs, and the JPEG pictures its directories point at.
Bytes TiffRaw() {
    // IFD0 at 8: a 160 x 120 preview, SubIFDs at 200 and 300, next IFD 400.
    Bytes b = Bytes().Text("II").LE16(42).LE32(8);
    // The first of IFD0's four entries, 12 bytes each. With the count and the next-IFD offset the
    // directory takes 54 bytes and ends at 62, clear of the data placed at 100.
    b.LE16(4).LE16(256).LE16(3).LE32(1).LE32(160).LE16(257).LE16(3).LE32(1).LE32(120);
    // The SubIFDs tag points at two offsets stored at 100, the maker's text of 6 bytes lies at
    // 110, and 400 is the next IFD.
    b.LE16(0x014A).LE16(4).LE32(2).LE32(100).LE16(0x010F).LE16(2).LE32(6).LE32(110).LE32(400);
    // Each such padding brings the data up to an absolute offset that a directory names. The
    // difference is unsigned, so a block that grew past its limit would make it wrap to a huge
    // number; move the later offsets along with any added entry.
    b.Zeros(100 - b.size()).LE32(200).LE32(300);
    b.Zeros(110 - b.size()).Text("Maker").U8(0);
    // SubIFD at 200: the raw image, 6048 x 4032.
    b.Zeros(200 - b.size()).LE16(2).LE16(256).LE16(4).LE32(1).LE32(6048).LE16(257).LE16(4).LE32(1).LE32(4032).LE32(0);
    // SubIFD at 300: a JPEG of 1920 x 1280 at 500.
    b.Zeros(300 - b.size()).LE16(2).LE16(0x0201).LE16(4).LE32(1).LE32(500).LE16(0x0202).LE16(4).LE32(1).LE32(200).LE32(0);
    // IFD1 at 400: points back at IFD0 (a loop the walk leaves).
    b.Zeros(400 - b.size()).LE16(0).LE32(8);
    // This JPEG is one more candidate for the size, but 1920 x 1280 is smaller than the raw
    // image's 6048 x 4032, which must win.
    b.Zeros(500 - b.size()).Append(zantest::JpegFile(Bytes(), 1920, 1280));
    return b;
}

// An X3F header: "FOVb", version 2.3, identifier, mark bits, columns, rows.
Bytes X3f(uint32_t columns, uint32_t rows) {
    // The version is stored low byte first as 03 00 02 00, so byte 6 is the major number; a
    // hostile case below sets it to 1. Columns are at byte 28 and rows at byte 32.
    return Bytes().Text("FOVb").LE32(0x00020003).Zeros(16).LE32(0).LE32(columns).LE32(rows).LE32(0).Zeros(64);
}

// A CR2 whose raw data was stripped: IFD0's full-size preview is the
// largest image left.
Bytes StrippedCr2() {
    // The header is 16 bytes long, so IFD0 starts at 16. The last four bytes are the offset of the
    // raw IFD, and 0 means there is none.
    Bytes b = Bytes().Text("II").LE16(42).LE32(16).Text("CR").U8(2).U8(0).LE32(0);
    b.LE16(2).LE16(256).LE16(4).LE32(1).LE32(5184).LE16(257).LE16(4).LE32(1).LE32(3456).LE32(0);
    return b.Zeros(64);
}

// A CR2 with its raw image: IFD0's preview, then the raw IFD, which names
// only compression 6 and a strip; the strip is a lossless JPEG of 1340
// samples of four components on each of 3516 lines.
Bytes Cr2WithRaw(uint32_t stripOffset = 88) {
    // The offsets are fixed by the layout: IFD0 runs from 16 to 46, the raw IFD from 46 to 88, and
    // the strip starts at 88, the default of stripOffset. Adding an entry to either directory
    // moves all that follows. The raw IFD is reached as the one after IFD0.
    Bytes b = Bytes().Text("II").LE16(42).LE32(16).Text("CR").U8(2).U8(0).LE32(0);
    b.LE16(2).LE16(256).LE16(4).LE32(1).LE32(5184).LE16(257).LE16(4).LE32(1).LE32(3456).LE32(46);
    b.LE16(3).LE16(0x0103).LE16(3).LE32(1).LE16(6).LE16(0);
    b.LE16(0x0111).LE16(4).LE32(1).LE32(stripOffset).LE16(0x0117).LE16(4).LE32(1).LE32(26).LE32(0);
    // The width is samples times components: 1340 x 4 = 5360, by 3516 lines. The frame's length of
    // 20 is 8 bytes of fixed fields and 3 for each of the four components.
    b.BE16(0xFFD8).BE16(0xFFC3).BE16(20).U8(14).BE16(3516).BE16(1340).U8(4);
    for (uint8_t c = 1; c <= 4; ++c) b.U8(c).U8(0x11).U8(0);
    return b.BE16(0xFFDA).BE16(0xFFD9);
}

TEST(CameraRaw, SizeFromTheFilesOwnStructuresWithoutLibRaw) {
    struct Case {
        const char16_t* name;
        Bytes bytes;
        const char* codec;
        uint32_t width, height;
    };
    // The same TIFF bytes give NEF or DNG by the extension alone. The second Cr2WithRaw puts its
    // strip at 1 MiB, past the end of the data, so no frame header can be read there and the size
    // falls back to IFD0's 5184 x 3456.
    const Case cases[] = {
        {u"a.nef", TiffRaw(), "NEF", 6048, 4032},
        {u"a.dng", TiffRaw(), "DNG", 6048, 4032},
        {u"a.cr2", StrippedCr2(), "CR2", 5184, 3456},
        {u"a.cr2", Cr2WithRaw(), "CR2", 5360, 3516},
        {u"a.cr2", Cr2WithRaw(1 << 20), "CR2", 5184, 3456},
        {u"a.x3f", X3f(2640, 1760), "X3F", 2640, 1760},
    };
    for (const Case& c : cases) {
        const Read r = ReadBytes(c.bytes, c.name);
        ASSERT_TRUE(r.ok) << c.codec;
        EXPECT_EQ(r.facts.codec, c.codec);
        EXPECT_EQ(r.facts.width, c.width) << c.codec;
        EXPECT_EQ(r.facts.height, c.height) << c.codec;
    }
    // The Exif facts of the TIFF structure come with it.
    EXPECT_EQ(ReadBytes(TiffRaw(), u"a.nef").facts.exif.make, "Maker");
    // Outside a raw name, a TIFF is read as TIFF: IFD0's size.
    const Read tiff = ReadBytes(TiffRaw(), u"a.tif");
    EXPECT_EQ(tiff.facts.codec, "TIFF");
    EXPECT_EQ(tiff.facts.width, 160u);
}

// ---- signatures ---------------------------------------------------------------

TEST(PictureSignatures, StrongSignaturesOnly) {
    // No path is passed on, so the answer rests on the bytes alone.
    const auto identify = [](const Bytes& b) {
        MemorySource memory(b.data(), b.size());
        SourceHandle handle(&memory);
        return IdentifyPicture(ByteView(handle));
    };
    using S = PictureSignature;
    EXPECT_EQ(identify(zantest::HeifPicture(8, 8)), S::Heif);
    EXPECT_EQ(identify(zantest::HeifPicture(8, 8, "av01", "avif")), S::Avif);
    EXPECT_EQ(identify(Cr3()), S::Cr3);
    EXPECT_EQ(identify(Animated(1)), S::Webp);
    EXPECT_EQ(identify(CjxlHeader()), S::JxlCodestream);
    EXPECT_EQ(identify(JxlContainer(JxlBox("jxlc", CjxlHeader()))), S::JxlContainer);
    EXPECT_EQ(identify(Jp2("jp2 ", Jp2h(8, 8))), S::Jp2);
    EXPECT_EQ(identify(Siz(8, 8, 0, 0)), S::J2kCodestream);
    EXPECT_EQ(identify(Icon(1, {{16, 16, Bitmap(16, 16)}})), S::Icon);
    EXPECT_EQ(identify(Icon(2, {{16, 16, PngHeader(16, 16)}})), S::Cursor);
    // Near misses.
    EXPECT_EQ(identify(Bytes().OpenBox("ftyp").Text("isom").BE32(0).Text("isom").Text("mp41").Close()), S::None);
    EXPECT_EQ(identify(Bytes().OpenChunk("RIFF").Text("WAVE").Close()), S::None);
    // Shares the first byte FF with the JPEG XL codestream (FF 0A) and the JPEG 2000 one (FF 4F);
    // the second byte has to tell them apart.
    EXPECT_EQ(identify(Bytes{0xFF, 0xD8, 0xFF, 0xE0}), S::None);
    Bytes pointsOutside = Icon(1, {{16, 16, Bitmap(16, 16)}});
    // Byte 18 is the image offset of the first entry: 6 bytes of header and 12 into the entry. The
    // file is 6 + 16 + 40 = 62 bytes long, so 100000 points outside it.
    pointsOutside.PutLE32(18, 100000);
    EXPECT_EQ(identify(pointsOutside), S::None);
    // The directory is consistent here, with an offset and a size inside the file. Only the first
    // bytes of the image show that it is neither a bitmap nor a PNG.
    Bytes notAnImage = Icon(1, {{16, 16, Bytes().Text("text, not a bitmap").Zeros(30)}});
    EXPECT_EQ(identify(notAnImage), S::None);
    EXPECT_EQ(identify(Bytes().LE16(0).LE16(1).LE16(0).Zeros(32)), S::None);  // no entries
}

// ---- hostile headers ------------------------------------------------------------

struct HostileCase {
    const char* name;
    const char16_t* path;
    Bytes bytes;
};
void PrintTo(const HostileCase& c, std::ostream* os) { *os << c.name; }

class HostilePicture : public ::testing::TestWithParam<HostileCase> {};

// Refused, quickly, with nothing allocated for the counts the header claims.
TEST_P(HostilePicture, RefusedWithoutCost) {
    // The case's bytes were built before the test began, so the clock measures the read and not
    // the building of thousands of items.
    const auto start = std::chrono::steady_clock::now();
    EXPECT_FALSE(ReadBytes(GetParam().bytes, GetParam().path).ok);
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(1));
}

// A meta box whose counts claim far more than it holds.
Bytes ClaimingHeif() {
    Bytes m;
    m.OpenBox("ftyp").Text("heic").BE32(0).Text("mif1").Close();
    m.OpenBox("meta").BE32(0).OpenBox("hdlr").BE32(0).BE32(0).Text("pict").Zeros(13).Close();
    m.OpenBox("pitm").BE32(0).BE16(1).Close();
    // Version 1 of iinf has a 32-bit count. It claims 4294967295 entries and the box ends right
    // after it, so space must not be reserved by the count.
    m.OpenBox("iinf").U8(1).BE24(0).BE32(0xFFFFFFFF).Close();
    // Version 2 of iloc also counts in 32 bits, and 0x88 twice makes each of its offset, length,
    // base and index fields 8 bytes wide.
    m.OpenBox("iloc").U8(2).BE24(0).U8(0x88).U8(0x88).BE32(0xFFFFFFFF).Close();
    // Version 1 with flag 1 means 32-bit item ids and 16-bit property indices. Item 1 claims 255
    // of them and none follows.
    m.OpenBox("iprp").OpenBox("ipma").U8(1).BE24(1).BE32(0xFFFFFFFF).BE32(1).U8(255).Close().Close();
    m.OpenBox("iref").U8(1).BE24(0).OpenBox("dimg").BE32(1).BE16(0xFFFF).Close().Close();
    return m.Close();
}

// Many items, each referenced by many others: the counts are capped.
Bytes CrowdedHeif() {
    HeifBuilder b;
    for (uint32_t i = 1; i <= 3000; ++i) b.Item(i, "hvc1");
    std::vector<uint32_t> all;
    for (uint32_t i = 2; i <= 3000; ++i) all.push_back(i);
    // 40 lists of 2999 targets make 119960 references. The ids and the length of each list stay
    // within the 16 bits the builder writes for them.
    for (uint32_t i = 0; i < 40; ++i) b.Reference("dimg", 1, all);
    b.Primary(1);
    return b.Build();  // no ispe anywhere: refused
}

// Some rows differ from a readable file in one value: the start code ends in 2B instead of 2A, bit
// 29 makes the lossless version 1, and a grid of 100 with an offset of 100 leaves a width of 0.
INSTANTIATE_TEST_SUITE_P(
    Headers, HostilePicture,
    ::testing::Values(
        HostileCase{"heif counts of four billion", u"a.heic", ClaimingHeif()},
        HostileCase{"heif of 3000 items, 120000 references", u"a.heic", CrowdedHeif()},
        HostileCase{"heif without a primary item", u"a.heic",
                    [] {
                        // The item has a valid size, but with no call of Primary the builder
                        // writes no pitm box. The reader must refuse the file and not take the
                        // first item it finds.
                        HeifBuilder b;
                        b.Item(1, "hvc1").Associate(1, {b.Property(HeifBuilder::Ispe(8, 8))});
                        return b.Build();
                    }()},
        HostileCase{"heif primary without a size", u"a.heic", [] { HeifBuilder b; return b.Item(1, "hvc1").Primary(1).Build(); }()},
        HostileCase{"heif property index past the list", u"a.heic",
                    [] {
                        HeifBuilder b;
                        b.Item(1, "hvc1").Primary(1).Property(HeifBuilder::Ispe(8, 8));
                        // Only one property exists, so index 9 points at nothing and the primary
                        // item is left without a size.
                        return b.Associate(1, {9}).Build();
                    }()},
        HostileCase{"heif zero size", u"a.heic", zantest::HeifPicture(0, 48)},
        HostileCase{"heif primary is Exif", u"a.heic",
                    [] {
                        HeifBuilder b;
                        // The primary item has a size of 8 x 8, yet its type is not an image, so
                        // the size alone must not be enough.
                        b.Item(1, "Exif").Primary(1);
                        return b.Associate(1, {b.Property(HeifBuilder::Ispe(8, 8))}).Build();
                    }()},
        HostileCase{"webp bad start code", u"a.webp", Webp(Bytes().Chunk("VP8 ", Bytes().LE24(0).BE24(0x9D012B).LE16(8).LE16(8)))},
        HostileCase{"webp lossless version 1", u"a.webp",
                    Webp(Bytes().Chunk("VP8L", Bytes().U8(0x2F).LE32(1u << 29)))},
        HostileCase{"webp chunk of 4 GiB", u"a.webp", Webp(Bytes().Text("VP8 ").LE32(0xFFFFFFF0).Zeros(4))},
        HostileCase{"webp binary chunk id first", u"a.webp", Webp(Bytes().Chunk(std::string("\x01\x02\x03\x04", 4), Vp8(8, 8)))},
        HostileCase{"jxl cut after the signature", u"a.jxl", Bytes{0xFF, 0x0A, 0x00}},
        HostileCase{"jxl container without codestream", u"a.jxl", JxlContainer(JxlBox("Exif", Bytes().BE32(0xFFFFFFFF)))},
        HostileCase{"j2k offset past the grid", u"a.j2k", Siz(100, 100, 100, 0)},
        HostileCase{"jp2 zero header", u"a.jp2", Jp2("jp2 ", Jp2h(0, 0))},
        HostileCase{"icon count of 65535", u"a.ico", [] {
                        Bytes b = Icon(1, {{16, 16, Bitmap(16, 16)}});
                        // Bytes 4 and 5 are the entry count, now 65535. Such a directory would
                        // need 6 + 16 * 65535 = 1048566 bytes, while the file has 62.
                        b[4] = 0xFF;
                        b[5] = 0xFF;
                        return b;
                    }()},
        HostileCase{"cr3 without tracks", u"a.cr3",
                    Bytes().OpenBox("ftyp").Text("crx ").BE32(1).Text("crx ").Close().OpenBox("moov").Close()},
        HostileCase{"x3f version 1", u"a.x3f", [] { Bytes b = X3f(10, 10); b[6] = 1; return b; }()},
        HostileCase{"tiff raw whose IFDs loop without a size", u"a.nef",
                    Bytes().Text("II").LE16(42).LE32(8).LE16(1).LE16(0x014A).LE16(4).LE32(1).LE32(8).LE32(8)}));

// ---- 4 GiB files ------------------------------------------------------------------

struct LargeCase {
    const char* name;
    const char* file;
    // The complete small file that is written first; the test then extends it.
    Bytes header;
    uint32_t width;
};
void PrintTo(const LargeCase& c, std::ostream* os) { *os << c.name; }

class LargePicture : public ::testing::TestWithParam<LargeCase> {};

// A real header followed by 4 GiB of nothing costs one or two reads.
TEST_P(LargePicture, OneOrTwoReads) {
    const LargeCase& c = GetParam();
    zantest::TempDir dir;
    const fs::path p = dir.Write(c.file, c.header);
    std::error_code ec;
    // Grows the file to 4294967296 bytes, one more than 32 bits can count, and the added part
    // reads as zeros. Where the file system supports sparse files it takes up no space on disk.
    fs::resize_file(p, 4ull << 30, ec);
    if (ec) GTEST_SKIP() << "no sparse file here: " << ec.message();
    FileSource file;
    ASSERT_TRUE(file.Open(p.u16string()));
    SourceHandle handle(&file);
    ingest::PictureFacts facts;
    ASSERT_TRUE(ingest::ReadPicture(ByteView(handle), p.u16string(), &facts));
    EXPECT_EQ(facts.width, c.width);
    // Written to the test report, so the actual cost can be followed even while it stays within
    // the limit.
    RecordProperty("system_reads", static_cast<int>(file.SystemReads()));
    RecordProperty("system_bytes", static_cast<int>(file.SystemBytes()));
    // The limit counts reads that reach the system. A walk that went on through the padding, or
    // fetched each box by itself, would exceed it.
    EXPECT_LE(file.SystemReads(), 2u);
}

// Loads a sample file from the media directory. This happens while the cases are being built,
// before any test of the suite runs.
Bytes Media(const char* name) { return Bytes().Append(zantest::ReadFile(fs::path(ZAN_TEST_MEDIA_DIR) / "picture" / name)); }

// All rows but the last two start from sample files; the CR3 and the TIFF-based raw file are built
// in memory. The file names matter for the raw one, whose .nef extension selects the search for
// the largest image, 6048 wide instead of IFD0's 160.
INSTANTIATE_TEST_SUITE_P(
    Sparse, LargePicture,
    ::testing::Values(LargeCase{"heic", "large.heic", Media("heic_64x48_exif.heic"), 64},
                      LargeCase{"avif sequence", "large.avif", Media("avif_ffmpeg_3frames.avif"), 64},
                      LargeCase{"webp", "large.webp", Media("webp_exif.webp"), 64},
                      LargeCase{"animated webp", "large_anim.webp", Media("webp_ffmpeg_5frames.webp"), 64},
                      LargeCase{"jxl codestream", "large.jxl", Media("jxl_codestream.jxl"), 64},
                      LargeCase{"jxl container", "large_c.jxl", Media("jxl_from_jpeg_container.jxl"), 64},
                      LargeCase{"jp2", "large.jp2", Media("jp2_exif.jp2"), 64},
                      LargeCase{"j2k", "large.j2k", Media("j2k_64x48.j2k"), 64},
                      LargeCase{"ico", "large.ico", Media("icon_256_png.ico"), 256},
                      LargeCase{"cr3", "large.cr3", Cr3(), 8352},
                      LargeCase{"raw without LibRaw", "large.nef", TiffRaw(), 6048}));

}  // namespace
}  // namespace zan
