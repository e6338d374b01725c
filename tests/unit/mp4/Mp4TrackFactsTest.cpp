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
    const auto mp4 = LoadMp4File(zantest::MediaDir() / "mp4" / "h264_aac_rotated90.mp4");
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

namespace zan {
namespace {

using namespace zan::test;

// Track header, version 0, with flags (bit 0 enabled) and a volume.
Bytes TkhdFlags(uint32_t flags, uint16_t volume, uint16_t width, uint16_t height) {
    return Box("tkhd", Cat(Be32(flags), Zeros(32), Be16(volume), Zeros(2), Zeros(36), Be32(uint32_t{width} << 16),
                           Be32(uint32_t{height} << 16)));
}

Bytes SoundTrackWith(uint32_t flags, const Bytes& mdiaMore, const Bytes& trackMore) {
    return Box("trak", Cat(TkhdFlags(flags, 0x0100, 0, 0), trackMore,
                           Box("mdia", Cat(Mdhd(44100, 441000), mdiaMore, Hdlr("soun", IsoName("Sound")),
                                           Box("minf", Cat(Box("smhd", Zeros(8)), Box("stbl", Stsd(Mp4aEntry()))))))));
}

Bytes Elng(const std::string& tag) { return Box("elng", Cat(Be32(0), Text(tag), Zeros(1))); }

TEST(Mp4TrackFacts, DefaultFromTheEnabledFlagForcedFromTheRoleKind) {
    const Bytes forced = Box("udta", Box("kind", Cat(Be32(0), Text("urn:mpeg:dash:role:2011"), Zeros(1),
                                                      Text("forced-subtitle"), Zeros(1))));
    const Bytes movie = Box("moov", Cat(Mvhd(1000, 1000), SoundTrackWith(3, {}, {}), SoundTrackWith(2, {}, forced)));
    const auto mp4 = LoadMp4(Cat(Ftyp("M4A "), movie));
    ASSERT_TRUE(mp4.ok());
    EXPECT_EQ(mp4.U32(ZAN_ITEM_KEY(KeyDefault, 0)), 1u);
    EXPECT_EQ(mp4.U32(ZAN_ITEM_KEY(KeyForced, 0)), std::nullopt);
    EXPECT_EQ(mp4.U32(ZAN_ITEM_KEY(KeyDefault, 1)), 0u);
    EXPECT_EQ(mp4.U32(ZAN_ITEM_KEY(KeyForced, 1)), 1u);
}

TEST(Mp4TrackFacts, TheExtendedLanguageStandsInForAnUndeterminedMediaHeaderCode) {
    const Bytes huge = Box("elng", Cat(Be32(0), Bytes(65536, 'a')));  // 64 KB, no terminator
    const Bytes movie = Box("moov", Cat(Mvhd(1000, 1000), SoundTrackWith(1, Elng("en-GB"), {}),
                                        SoundTrackWith(1, huge, {}), SoundTrackWith(1, Elng(""), {})));
    const auto mp4 = LoadMp4(Cat(Ftyp("M4A "), movie));
    ASSERT_TRUE(mp4.ok());
    EXPECT_EQ(mp4.Text(ZAN_ITEM_KEY(KeyLanguage, 0)), "en-GB");
    // Neither a tag of 64 KB nor an empty one replaces the media header's "und".
    EXPECT_EQ(mp4.Text(ZAN_ITEM_KEY(KeyLanguage, 1)), "und");
    EXPECT_EQ(mp4.Text(ZAN_ITEM_KEY(KeyLanguage, 2)), "und");
}

// The colour box, then the codec's configuration record where it says
// nothing.
struct VideoFactCase {
    const char* label;
    Bytes entry;
    std::optional<uint32_t> bitDepth, primaries, transfer, matrix, range, hdr;
};

Bytes Colr(uint16_t primaries, uint16_t transfer, uint16_t matrix, bool full) {
    return Box("colr", Cat(Text("nclx"), Be16(primaries), Be16(transfer), Be16(matrix), Bytes{uint8_t(full ? 0x80 : 0)}));
}
// vpcC version 1: profile, level, bit depth / chroma / range, the three code points.
Bytes Vpcc(uint8_t depth, bool full, uint8_t primaries, uint8_t transfer, uint8_t matrix) {
    return Box("vpcC", Cat(Bytes{1, 0, 0, 0, 2, 31, static_cast<uint8_t>(depth << 4 | 2 | (full ? 1 : 0)), primaries, transfer,
                                 matrix},
                           Be16(0)));
}
Bytes Av1c(uint8_t flags) { return Box("av1C", Bytes{0x81, 0x08, flags, 0}); }
Bytes Hvcc(uint8_t lumaMinus8) {
    Bytes p = {1, 2};
    Append(p, Zeros(15));
    Append(p, Bytes{static_cast<uint8_t>(0xF8 | lumaMinus8), 0xF8, 0, 0, 0x0F, 0});
    return Box("hvcC", p);
}

TEST(Mp4VideoFacts, BitDepthAndColourOfTheEntry) {
    const VideoFactCase cases[] = {
        {"vp9 10-bit PQ", VisualEntry("vp09", 64, 64, Vpcc(10, false, 9, 16, 9)), 10, 9, 16, 9, 0, 1},
        {"vp9 8-bit full range", VisualEntry("vp09", 64, 64, Vpcc(8, true, 1, 1, 1)), 8, 1, 1, 1, 1, 0},
        {"colr over vpcC", VisualEntry("vp09", 64, 64, Cat(Vpcc(10, false, 9, 16, 9), Colr(9, 18, 9, false))), 10, 9, 18,
         9, 0, 1},
        {"colr unspecified, vpcC fills", VisualEntry("vp09", 64, 64, Cat(Colr(2, 2, 2, false), Vpcc(10, false, 9, 14, 9))),
         10, 9, 14, 9, 0, 0},
        {"av1 high bit depth", VisualEntry("av01", 64, 64, Cat(Av1c(0x40), Colr(9, 16, 9, false))), 10, 9, 16, 9, 0, 1},
        {"av1 twelve bit", VisualEntry("av01", 64, 64, Av1c(0x60)), 12, std::nullopt, std::nullopt, std::nullopt,
         std::nullopt, std::nullopt},
        {"hevc main 10", VisualEntry("hvc1", 64, 64, Hvcc(2)), 10, std::nullopt, std::nullopt, std::nullopt, std::nullopt,
         std::nullopt},
        {"an ICC colour box", VisualEntry("hvc1", 64, 64, Cat(Hvcc(0), Box("colr", Cat(Text("prof"), Zeros(16))))), 8,
         std::nullopt, std::nullopt, std::nullopt, std::nullopt, std::nullopt},
        {"cut records", VisualEntry("av01", 64, 64, Cat(Box("av1C", Bytes{0x81}), Box("colr", Text("nclx")))),
         std::nullopt, std::nullopt, std::nullopt, std::nullopt, std::nullopt, std::nullopt},
    };
    for (const VideoFactCase& c : cases) {
        const auto mp4 = LoadMp4(Cat(Ftyp("isom"), Box("moov", Cat(Mvhd(1000, 1000), VideoTrack(c.entry, 64, 64)))));
        ASSERT_TRUE(mp4.ok()) << c.label;
        EXPECT_EQ(mp4.U32(ZAN_ITEM_KEY(KeyBitDepth, 0)), c.bitDepth) << c.label;
        EXPECT_EQ(mp4.U32(ZAN_ITEM_KEY(KeyColorPrimaries, 0)), c.primaries) << c.label;
        EXPECT_EQ(mp4.U32(ZAN_ITEM_KEY(KeyColorTransfer, 0)), c.transfer) << c.label;
        EXPECT_EQ(mp4.U32(ZAN_ITEM_KEY(KeyColorMatrix, 0)), c.matrix) << c.label;
        EXPECT_EQ(mp4.U32(ZAN_ITEM_KEY(KeyColorRange, 0)), c.range) << c.label;
        EXPECT_EQ(mp4.U32(ZAN_ITEM_KEY(KeyHdr, 0)), c.hdr) << c.label;
    }
}

// Compressed audio outside the MPEG-4 audio descriptor takes its bit rate
// from its configuration box or "btrt", else 0 (the product of sample
// size, channels and rate would be that of the decoded samples); PCM
// keeps the product.
TEST(Mp4AudioBitRate, FromTheConfigurationBoxesElseNothing) {
    const Bytes btrt = Box("btrt", Cat(Be32(0), Be32(200000), Be32(98906)));
    const Bytes btrtMaxOnly = Box("btrt", Cat(Be32(0), Be32(200000), Be32(0)));
    // dac3: 48 kHz, bsid 8, acmod 2, bit rate code 6 (96 kbit/s).
    const Bytes dac3 = Box("dac3", Bytes{0x10, 0x10, 0xC0});
    // dec3: data rate 96 kbit/s, one substream at 48 kHz, acmod 2.
    const Bytes dec3 = Box("dec3", Cat(Be16(96 << 3), Bytes{0x20, 0x04, 0x00}));
    const struct {
        const char* label;
        Bytes entry;
        uint32_t bitRate;
    } cases[] = {
        {"ac-3", SoundEntry("ac-3", 2, 16, 48000, Cat(dac3, btrt)), 96000},
        {"e-ac-3", SoundEntry("ec-3", 2, 16, 48000, dec3), 96000},
        {"flac with btrt", SoundEntry("fLaC", 2, 16, 44100, btrt), 98906},
        {"btrt maximum only", SoundEntry("Opus", 2, 16, 48000, btrtMaxOnly), 200000},
        {"opus without btrt", SoundEntry("Opus", 2, 16, 48000), 0},
        {"amr", SoundEntry("samr", 1, 16, 8000, Box("damr", Zeros(9))), 0},
        {"pcm", SoundEntry("twos", 2, 16, 44100), 1411200},
        {"mu-law", SoundEntry("ulaw", 1, 8, 8000), 64000},
    };
    for (const auto& c : cases) {
        const auto mp4 = LoadMp4(Box("moov", Cat(Mvhd(1000, 1000), AudioTrack(c.entry, 1000, 1000))));
        ASSERT_TRUE(mp4.ok()) << c.label;
        EXPECT_EQ(mp4.Format(0).format.audio.bitRate, c.bitRate) << c.label;
        EXPECT_EQ(mp4.U32(KeyAudioBitRate), c.bitRate) << c.label;
    }
}

// Channel configuration 7 of an AudioSpecificConfig is 7.1: eight channels.
TEST(Mp4AudioBitRate, AacChannelConfigurationSevenIsEightChannels) {
    // AAC LC (2), 48 kHz (index 3), channel configuration 7.
    const Bytes entry = SoundEntry("mp4a", 2, 16, 48000, Esds(0x40, 0, 320000, {0x11, 0xB8}));
    const auto mp4 = LoadMp4(Box("moov", Cat(Mvhd(1000, 1000), AudioTrack(entry, 48000, 48000))));
    ASSERT_TRUE(mp4.ok());
    EXPECT_EQ(mp4.Format(0).format.audio.channels, 8);
    EXPECT_EQ(mp4.Stream(0).format.audio.channels, 8);
}

// "dec3": the locations chan_loc names (those of the dependent
// substreams) add to the independent substream's 5.1.
TEST(Mp4AudioChannels, Eac3DependentSubstreamLocations) {
    const struct {
        const char* label;
        Bytes config;  // after the data rate: fscod to chan_loc
        uint16_t channels;
    } cases[] = {
        // bsid 16, acmod 7, lfeon 1, one dependent substream, chan_loc Lrs/Rrs.
        {"7.1", Bytes{0x20, 0x0F, 0x02, 0x80}, 8},
        // chan_loc Lw/Rw and LFE2.
        {"wide pair and second LFE", Bytes{0x20, 0x0F, 0x02, 0x09}, 9},
        // No dependent substream: the reserved bit, no chan_loc.
        {"5.1", Bytes{0x20, 0x0F, 0x00, 0x00}, 6},
    };
    for (const auto& c : cases) {
        const Bytes dec3 = Box("dec3", Cat(Be16(768 << 3), c.config));
        const Bytes entry = SoundEntry("ec-3", 2, 16, 48000, dec3);
        const auto mp4 = LoadMp4(Box("moov", Cat(Mvhd(1000, 1000), AudioTrack(entry, 48000, 48000))));
        ASSERT_TRUE(mp4.ok()) << c.label;
        EXPECT_EQ(mp4.Format(0).format.audio.channels, c.channels) << c.label;
        EXPECT_EQ(mp4.Stream(0).format.audio.channels, c.channels) << c.label;
    }
}

}  // namespace
}  // namespace zan
