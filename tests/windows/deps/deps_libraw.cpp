// LibRaw as the picture plug-in uses it: a raw file opened from memory and
// its header read (camera, size, DNG version), the raw samples unpacked,
// and a damaged file reported as an error. The DNG is built here: one
// little-endian TIFF directory describing an uncompressed 16-bit Bayer
// (RGGB) image.
#include <libraw/libraw.h>

#include <cstring>
#include <memory>

#include "common/TestSupport.h"

namespace {

constexpr uint16_t kWidth = 64;
constexpr uint16_t kHeight = 48;

uint16_t Sample(int x, int y) { return static_cast<uint16_t>((x * 7 + y * 13) & 0x0FFF); }

// One directory entry whose value fits the four-byte field.
void Entry(zantest::Bytes& b, uint16_t tag, uint16_t type, uint32_t count, uint32_t value) {
  b.LE16(tag).LE16(type).LE32(count);
  if (type == 3 && count == 1)
    b.LE16(static_cast<uint16_t>(value)).LE16(0);
  else
    b.LE32(value);
}

std::vector<uint8_t> MinimalDng() {
  constexpr uint16_t kShort = 3, kLong = 4, kAscii = 2, kByte = 1, kSRational = 10;
  constexpr uint32_t kEntries = 17;
  constexpr uint32_t kIfd = 8;
  constexpr uint32_t kExtra = kIfd + 2 + kEntries * 12 + 4;  // values that do not fit an entry
  const char make[] = "Zan";                                 // 4 bytes with the NUL
  const char model[] = "Test DNG 64";                        // 12
  constexpr uint32_t kMake = kExtra, kModel = kMake + 4, kUnique = kModel + 12, kMatrix = kUnique + 12;
  constexpr uint32_t kPixels = kMatrix + 9 * 8;

  zantest::Bytes b;
  b.Text("II").LE16(42).LE32(kIfd).LE16(kEntries);
  Entry(b, 254, kLong, 1, 0);                        // NewSubfileType: the main image
  Entry(b, 256, kLong, 1, kWidth);                   // ImageWidth
  Entry(b, 257, kLong, 1, kHeight);                  // ImageLength
  Entry(b, 258, kShort, 1, 16);                      // BitsPerSample
  Entry(b, 259, kShort, 1, 1);                       // Compression: none
  Entry(b, 262, kShort, 1, 32803);                   // PhotometricInterpretation: CFA
  Entry(b, 271, kAscii, sizeof make, kMake);         // Make
  Entry(b, 272, kAscii, sizeof model, kModel);       // Model
  Entry(b, 273, kLong, 1, kPixels);                  // StripOffsets
  Entry(b, 277, kShort, 1, 1);                       // SamplesPerPixel
  Entry(b, 278, kLong, 1, kHeight);                  // RowsPerStrip
  Entry(b, 279, kLong, 1, kWidth * kHeight * 2u);    // StripByteCounts
  b.LE16(33421).LE16(kShort).LE32(2).LE16(2).LE16(2);          // CFARepeatPatternDim 2x2
  b.LE16(33422).LE16(kByte).LE32(4).U8(0).U8(1).U8(1).U8(2);   // CFAPattern RGGB
  b.LE16(50706).LE16(kByte).LE32(4).U8(1).U8(4).U8(0).U8(0);   // DNGVersion 1.4
  Entry(b, 50708, kAscii, sizeof model, kUnique);    // UniqueCameraModel
  Entry(b, 50721, kSRational, 9, kMatrix);           // ColorMatrix1
  b.LE32(0);                                         // no next directory
  b.Text(std::string_view(make, sizeof make)).Text(std::string_view(model, sizeof model));
  b.Text(std::string_view(model, sizeof model));
  const int matrix[9] = {10000, 0, 0, 0, 10000, 0, 0, 0, 10000};
  for (int v : matrix) b.LE32(static_cast<uint32_t>(v)).LE32(10000);
  for (int y = 0; y < kHeight; ++y)
    for (int x = 0; x < kWidth; ++x) b.LE16(Sample(x, y));
  return b.vec();
}

TEST(MingwLibRaw, ReadsTheHeaderAndSamplesOfADngInMemory) {
  std::vector<uint8_t> dng = MinimalDng();
  auto raw = std::make_unique<LibRaw>();
  ASSERT_EQ(raw->open_buffer(dng.data(), dng.size()), LIBRAW_SUCCESS);
  const libraw_data_t& d = raw->imgdata;
  EXPECT_EQ(d.idata.dng_version, 0x01040000u);
  EXPECT_STREQ(d.idata.model, "Test DNG 64");
  EXPECT_EQ(d.sizes.raw_width, kWidth);
  EXPECT_EQ(d.sizes.raw_height, kHeight);
  EXPECT_EQ(d.idata.colors, 3);
  ASSERT_EQ(raw->unpack(), LIBRAW_SUCCESS);
  ASSERT_NE(d.rawdata.raw_image, nullptr);
  EXPECT_EQ(d.rawdata.raw_image[0], Sample(0, 0));
  EXPECT_EQ(d.rawdata.raw_image[5 * kWidth + 9], Sample(9, 5));
  EXPECT_EQ(d.rawdata.raw_image[kHeight * kWidth - 1], Sample(kWidth - 1, kHeight - 1));
}

TEST(MingwLibRaw, RejectsDamagedAndForeignData) {
  std::vector<uint8_t> dng = MinimalDng();
  // The directory cut off in the middle.
  auto raw = std::make_unique<LibRaw>();
  EXPECT_NE(raw->open_buffer(dng.data(), 60), LIBRAW_SUCCESS);
  // Not a raw file at all.
  std::vector<uint8_t> text(4096, 'x');
  raw = std::make_unique<LibRaw>();
  EXPECT_NE(raw->open_buffer(text.data(), text.size()), LIBRAW_SUCCESS);
}

TEST(MingwLibRaw, ReportsItsVersion) {
  EXPECT_EQ(LibRaw::versionNumber(), LIBRAW_VERSION);
  EXPECT_STRNE(LibRaw::version(), "");
  EXPECT_GT(LibRaw::cameraCount(), 100);
}

}  // namespace
