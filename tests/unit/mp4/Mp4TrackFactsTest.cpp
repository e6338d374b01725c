// The facts of each track's streams from its headers: the rotation of the
// track header's matrix with the size the picture plays at, and the media
// header's language.
#include <gtest/gtest.h>

#include <cmath>

#include "core/AttributeKeys.h"
#include "parsers/mp4/Mp4Headers.h"
#include "unit/mp4/Mp4TestSupport.h"

namespace zan {
namespace {

using namespace zan::test;

constexpr int32_t kOne = 0x10000;

struct RotationCase {
    const char* label;
    int32_t a, b, c, d;
    uint32_t degrees;
};

TEST(Mp4TrackFacts, RotationOfTheMatrixInQuarterTurnsOnly) {
    const int32_t cos45 = static_cast<int32_t>(std::lround(kOne * std::sqrt(0.5)));
    const RotationCase cases[] = {
        {"identity", kOne, 0, 0, kOne, 0},
        {"quarter turn clockwise", 0, kOne, -kOne, 0, 90},
        {"half turn", -kOne, 0, 0, -kOne, 180},
        {"quarter turn counterclockwise", 0, -kOne, kOne, 0, 270},
        {"scaled quarter turn", 0, 2 * kOne, -2 * kOne, 0, 90},
        {"mirror", -kOne, 0, 0, kOne, 0},
        {"mirror across a diagonal", 0, kOne, kOne, 0, 0},
        {"45 degrees", cos45, cos45, -cos45, cos45, 0},
        {"shear", kOne, kOne, 0, kOne, 0},
        {"all zero", 0, 0, 0, 0, 0},
    };
    for (const RotationCase& c : cases) {
        const int32_t matrix[4] = {c.a, c.b, c.c, c.d};
        EXPECT_EQ(RotationFromMatrix(matrix), c.degrees) << c.label;
    }
}

TEST(Mp4TrackFacts, LanguageLettersAndTheCodesThatAreNot) {
    const auto pack = [](char x, char y, char z) {
        return static_cast<uint16_t>(((x - 0x60) << 10) | ((y - 0x60) << 5) | (z - 0x60));
    };
    const std::pair<uint16_t, const char*> cases[] = {
        {0x55C4, "und"}, {pack('e', 'n', 'g'), "eng"}, {pack('g', 'e', 'r'), "ger"},
        {0, nullptr},      // unset
        {0x3FF, nullptr},  // a Macintosh language code
        {static_cast<uint16_t>(pack('e', 'n', 'g') | 0x8000), nullptr},
        {static_cast<uint16_t>((27 << 10) | (1 << 5) | 1), nullptr},  // no letter
    };
    for (const auto& [packed, text] : cases) {
        char letters[3] = {};
        EXPECT_EQ(UnpackLanguage(packed, letters), text != nullptr) << packed;
        if (text != nullptr) {
            EXPECT_EQ(std::string(letters, 3), text);
        }
    }
}

// Track header, version 0, with a matrix and a size in whole pixels.
Bytes TkhdWithMatrix(int32_t a, int32_t b, int32_t c, int32_t d, uint16_t width, uint16_t height) {
    const Bytes matrix = Cat(Be32(static_cast<uint32_t>(a)), Be32(static_cast<uint32_t>(b)), Be32(0),
                             Be32(static_cast<uint32_t>(c)), Be32(static_cast<uint32_t>(d)), Be32(0), Be32(0),
                             Be32(0), Be32(0x40000000));
    return Box("tkhd", Cat(Be32(0), Zeros(32), Be16(0), Zeros(2), matrix, Be32(uint32_t{width} << 16),
                           Be32(uint32_t{height} << 16)));
}

Bytes MdhdLanguage(uint16_t packed) {
    return Box("mdhd", Cat(Be32(0), Be32(0), Be32(0), Be32(1000), Be32(1000), Be16(packed), Be16(0)));
}

Bytes Video(const Bytes& tkhd, uint16_t language) {
    return Track(tkhd, MdhdLanguage(language), Hdlr("vide", IsoName("VideoHandler")), "vmhd",
                 Stsd(Avc1Entry(160, 120)));
}

TEST(Mp4TrackFacts, EachStreamGetsItsTracksFacts) {
    const Bytes movie = Box(
        "moov", Cat(Mvhd(1000, 1000), Video(TkhdWithMatrix(0, -kOne, kOne, 0, 160, 120), 0x15C7 /* "eng" */),
                    Track(Tkhd(0x0100, 0, 0), MdhdLanguage(0x1A41 /* "fra" */), Hdlr("soun", IsoName("Sound")),
                          "smhd", Stsd(Mp4aEntry())),
                    Video(TkhdWithMatrix(kOne, kOne, 0, kOne, 160, 120), 0)));
    const auto mp4 = LoadMp4(Cat(Ftyp("isom"), movie));
    ASSERT_TRUE(mp4.ok());
    EXPECT_EQ(mp4.U32(ZAN_ITEM_KEY(KeyRotation, 0)), 270u);
    EXPECT_EQ(mp4.U32(ZAN_ITEM_KEY(KeyDisplayWidth, 0)), 120u);
    EXPECT_EQ(mp4.U32(ZAN_ITEM_KEY(KeyDisplayHeight, 0)), 160u);
    EXPECT_EQ(mp4.Text(ZAN_ITEM_KEY(KeyLanguage, 0)), "eng");
    // Sound has a language, no turn and no display size.
    EXPECT_EQ(mp4.Text(ZAN_ITEM_KEY(KeyLanguage, 1)), "fra");
    EXPECT_EQ(mp4.U32(ZAN_ITEM_KEY(KeyRotation, 1)), std::nullopt);
    EXPECT_EQ(mp4.U32(ZAN_ITEM_KEY(KeyDisplayWidth, 1)), std::nullopt);
    // A matrix that is no rotation reports 0; an unset language nothing.
    EXPECT_EQ(mp4.U32(ZAN_ITEM_KEY(KeyRotation, 2)), 0u);
    EXPECT_EQ(mp4.U32(ZAN_ITEM_KEY(KeyDisplayWidth, 2)), 160u);
    EXPECT_EQ(mp4.Text(ZAN_ITEM_KEY(KeyLanguage, 2)), std::nullopt);
}

// Made with ffmpeg and turned with exiftool (tests/media/README.md):
// ffprobe gives the display matrix as -90 (counterclockwise) and the
// languages ger and fra, exiftool "Rotation: 90".
TEST(Mp4TrackFacts, PhoneClipShotUpright) {
    const auto mp4 = LoadMp4File(std::filesystem::path(ZAN_TEST_MEDIA_DIR) / "mp4" / "h264_aac_rotated90.mp4");
    ASSERT_TRUE(mp4.ok());
    EXPECT_EQ(mp4.Stream(0).format.video.width, 160u);
    EXPECT_EQ(mp4.U32(ZAN_ITEM_KEY(KeyRotation, 0)), 90u);
    EXPECT_EQ(mp4.U32(ZAN_ITEM_KEY(KeyDisplayWidth, 0)), 120u);
    EXPECT_EQ(mp4.U32(ZAN_ITEM_KEY(KeyDisplayHeight, 0)), 160u);
    EXPECT_EQ(mp4.Text(ZAN_ITEM_KEY(KeyLanguage, 0)), "ger");
    EXPECT_EQ(mp4.Text(ZAN_ITEM_KEY(KeyLanguage, 1)), "fra");
}

}  // namespace
}  // namespace zan
