// The MPEG-4 Part 2 codes that encoders write into AVI stream headers, in
// any case: their names and codec ids.
#include <gtest/gtest.h>

#include "common/Harness.h"
#include "common/TestSupport.h"
#include "io/CodecIds.h"
#include "parsers/avi/AviParser.h"

namespace zan {
namespace {

// ---- AVI: MPEG-4 Part 2 codes in any case --------------------------------

struct FourccCase {
    // Put into both the stream header and the bitmap header, so the two never disagree about the
    // codec.
    const char* code;
    // The display name does not follow the case of the code: "xvid" and "XVID" both give "XviD".
    const char* name;
    uint32_t codecId;
};

class AviMpeg4Codes : public ::testing::TestWithParam<FourccCase> {};

TEST_P(AviMpeg4Codes, NameAndId) {
    const FourccCase& c = GetParam();
    // A 40-byte bitmap header for 64 by 48 pixels in 24 bits; the code is its compression field at
    // offset 16.
    zantest::Bytes strf = zantest::Bytes().LE32(40).LE32(64).LE32(48).LE16(1).LE16(24).Text(c.code).Zeros(20);
    // Scale 1, rate 25 and length 5 describe five frames at 25 a second, in line with the 40000
    // microseconds of the main header.
    zantest::Bytes strh =
        zantest::Bytes().Text("vids").Text(c.code).Zeros(12).LE32(1).LE32(25).LE32(0).LE32(5).Zeros(24);
    zantest::Bytes file;
    // RIFF and "hdrl" stay open across the next lines; the pair of Close calls at the end closes
    // "hdrl" first, then RIFF.
    file.OpenChunk("RIFF").Text("AVI ").OpenList("hdrl");
    file.OpenChunk("avih").LE32(40000).Zeros(12).LE32(5).Zeros(36).Close();
    file.OpenList("strl").Chunk("strh", strh).Chunk("strf", strf).Close();
    file.Close().Close();
    // Guards the fixture: a missing Close would otherwise look like a parser failure.
    ASSERT_EQ(file.OpenCount(), 0u);
    auto l = zantest::Load<AviParser>(file.vec());
    ASSERT_EQ(l.result, ZAN_OK) << c.code;
    EXPECT_EQ(zantest::CodecName(l.Stream(0)), c.name) << c.code;
    EXPECT_EQ(l.Format(0).codecId, c.codecId) << c.code;
}

// Several codes share one id, so DX50 and DIV3 both answer as DivX, and FMP4 and MP4V as MPEG-4.
INSTANTIATE_TEST_SUITE_P(
    Codes, AviMpeg4Codes,
    ::testing::Values(FourccCase{"XVID", "XviD", kCodecXvid}, FourccCase{"xvid", "XviD", kCodecXvid},
                      FourccCase{"XviD", "XviD", kCodecXvid}, FourccCase{"DIVX", "DivX", kCodecDivx},
                      FourccCase{"divx", "DivX", kCodecDivx}, FourccCase{"DX50", "DivX", kCodecDivx},
                      FourccCase{"dx50", "DivX", kCodecDivx}, FourccCase{"FMP4", "MPEG-4", kCodecMpeg4},
                      FourccCase{"fmp4", "MPEG-4", kCodecMpeg4},
                      // The table's own rows keep their answers.
                      FourccCase{"MP4V", "MPEG-4", kCodecMpeg4}, FourccCase{"DIV3", "DivX", kCodecDivx}));

}  // namespace
}  // namespace zan
