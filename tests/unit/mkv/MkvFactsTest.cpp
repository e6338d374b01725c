// The facts of Matroska tracks beyond their records: language, default and
// forced flags, bit depth, colour, the turn of a flat projection, subtitle
// tracks and chapters.
#include <gtest/gtest.h>

#include <string>

#include "core/AttributeKeys.h"
#include "parsers/mkv/MkvIds.h"
#include "unit/mkv/MkvTestSupport.h"

namespace zan {
namespace {

using namespace zantest::mkv;
using zantest::Bytes;

// Builds one small Matroska file per case in memory, loads it through the parser and compares the
// attributes it reports, addressed by a key and the index of the track or chapter. The helpers
// make the varying part of a file: Audio, Colour and SubtitleEntry give track data, Atom gives a
// chapter. A missing attribute reads as an empty optional, which the cases keep apart from a
// reported 0. The tests share no state, so each file holds just what its expectation depends on.
Bytes Audio(const Bytes& extraEntry) {
    return AudioEntry("A_AAC", Bytes().Append(Float4(ids::kSamplingFrequency, 48000.0f)), extraEntry);
}

// The language is empty where the attribute has to be absent, which differs from an empty text.
struct LanguageCase {
    const char* label;
    Bytes entry;
    std::optional<std::string> language;
};

TEST(MkvFacts, LanguageAsIso6392WhereTheEntryGivesIt) {
    // The rows fix an order of choice. A usable Language code wins over the tag, so por stays por
    // beside pt-BR. Without a Language the format's default is eng, which a tag of English keeps
    // and fr-CA replaces by itself. The code und counts as no answer: alone it leaves the
    // attribute out, and with a tag the tag is reported.
    const LanguageCase cases[] = {
        {"absent: the default", Bytes(), "eng"},
        {"Language", Str(mkv::kLanguage, "ger"), "ger"},
        {"undetermined", Str(mkv::kLanguage, "und"), std::nullopt},
        {"both: the ISO code", Bytes().Append(Str(mkv::kLanguage, "por")).Append(Str(mkv::kLanguageBcp47, "pt-BR")), "por"},
        {"tag of English, no Language", Str(mkv::kLanguageBcp47, "en-GB"), "eng"},
        {"tag of another language, no Language", Str(mkv::kLanguageBcp47, "fr-CA"), "fr-CA"},
        {"undetermined code, a tag", Bytes().Append(Str(mkv::kLanguage, "und")).Append(Str(mkv::kLanguageBcp47, "sr-Latn")),
         "sr-Latn"},
        {"64 KB of letters", Str(mkv::kLanguage, std::string(65536, 'a')), std::nullopt},
    };
    for (const LanguageCase& c : cases) {
        const auto mkv = Load(SimpleFile(Tracks(Audio(c.entry))));
        ASSERT_TRUE(mkv.ok()) << c.label;
        EXPECT_EQ(mkv.Text(ZAN_ITEM_KEY(KeyLanguage, 0)), c.language) << c.label;
    }
}

TEST(MkvFacts, DefaultUnlessTheFlagSaysNoForcedOnlyWhenItSaysSo) {
    // One file covers both flags: track 0 states neither, track 1 denies the default, track 2 asks
    // to be forced. The index in the keys below picks the track.
    const auto mkv = Load(SimpleFile(Tracks(Audio({}), Audio(UInt(mkv::kFlagDefault, 0)),
                                            Audio(UInt(mkv::kFlagForced, 1)))));
    ASSERT_TRUE(mkv.ok());
    EXPECT_EQ(mkv.U32(ZAN_ITEM_KEY(KeyDefault, 0)), 1u);
    EXPECT_EQ(mkv.U32(ZAN_ITEM_KEY(KeyForced, 0)), 0u);
    EXPECT_EQ(mkv.U32(ZAN_ITEM_KEY(KeyDefault, 1)), 0u);
    EXPECT_EQ(mkv.U32(ZAN_ITEM_KEY(KeyForced, 2)), 1u);
}

// Writes all five elements on every call, so a case that wants to say nothing about a property
// passes a code that means unspecified, as the second call below does with 2.
Bytes Colour(uint64_t bits, uint64_t range, uint64_t primaries, uint64_t transfer, uint64_t matrix) {
    return Master(mkv::kColour, UInt(mkv::kBitsPerChannel, bits), UInt(mkv::kColourRange, range),
                  UInt(mkv::kPrimaries, primaries), UInt(mkv::kTransferCharacteristics, transfer),
                  UInt(mkv::kMatrixCoefficients, matrix));
}

TEST(MkvFacts, BitDepthAndColourOfTheColourElement) {
    VideoTrack v;
    v.codec = "V_VP9";
    v.extraVideo = Colour(10, 1, 9, 16, 9);
    const auto pq = Load(SimpleFile(Tracks(VideoEntry(v))));
    ASSERT_TRUE(pq.ok());
    EXPECT_EQ(pq.U32(ZAN_ITEM_KEY(KeyBitDepth, 0)), 10u);
    EXPECT_EQ(pq.U32(ZAN_ITEM_KEY(KeyColorPrimaries, 0)), 9u);
    EXPECT_EQ(pq.U32(ZAN_ITEM_KEY(KeyColorTransfer, 0)), 16u);
    EXPECT_EQ(pq.U32(ZAN_ITEM_KEY(KeyColorMatrix, 0)), 9u);
    EXPECT_EQ(pq.U32(ZAN_ITEM_KEY(KeyColorRange, 0)), 0u);  // broadcast
    // HDR follows from the transfer code 16, the PQ curve, and is reported as a flag next to the
    // code itself.
    EXPECT_EQ(pq.U32(ZAN_ITEM_KEY(KeyHdr, 0)), 1u);

    // Range 2 is full; 0 and 3 say nothing of it. Code point 2 is unspecified.
    v.extraVideo = Colour(8, 2, 2, 2, 2);
    // The same range element now reads 1 where broadcast read 0, so the attribute is a yes or no
    // and not the element's own value. Primaries of 2 are left out instead of being passed on.
    const auto full = Load(SimpleFile(Tracks(VideoEntry(v))));
    EXPECT_EQ(full.U32(ZAN_ITEM_KEY(KeyColorRange, 0)), 1u);
    EXPECT_EQ(full.U32(ZAN_ITEM_KEY(KeyColorPrimaries, 0)), std::nullopt);
    v.extraVideo = Colour(8, 3, 1, 1, 1);
    EXPECT_EQ(Load(SimpleFile(Tracks(VideoEntry(v)))).U32(ZAN_ITEM_KEY(KeyColorRange, 0)), std::nullopt);
}

TEST(MkvFacts, BitDepthFromTheCodecPrivateData) {
    VideoTrack vp9;
    // The private data is a row of features, each an identifier, a length and a value: 1, 1, 2 is
    // the profile and 3, 1, 10 the bit depth.
    vp9.codec = "V_VP9";
    // VP9 codec features: profile 2, bit depth 10.
    vp9.extraEntry = Element(0x63A2, Bytes{1, 1, 2, 3, 1, 10});
    EXPECT_EQ(Load(SimpleFile(Tracks(VideoEntry(vp9)))).U32(ZAN_ITEM_KEY(KeyBitDepth, 0)), 10u);
    VideoTrack av1;
    av1.codec = "V_AV1";
    // The third byte, 0x60, sets both the high bit depth and the twelve bit flag, which together
    // mean 12; the first flag alone would mean 10.
    av1.extraEntry = Element(0x63A2, Bytes{0x81, 0x08, 0x60, 0x00});
    EXPECT_EQ(Load(SimpleFile(Tracks(VideoEntry(av1)))).U32(ZAN_ITEM_KEY(KeyBitDepth, 0)), 12u);
    // Theora is always 8 bits, whatever its headers hold.
    VideoTrack theora;
    theora.codec = "V_THEORA";
    theora.extraEntry = Element(0x63A2, Bytes{2, 42, 20, 0x80, 't', 'h'});
    EXPECT_EQ(Load(SimpleFile(Tracks(VideoEntry(theora)))).U32(ZAN_ITEM_KEY(KeyBitDepth, 0)), 8u);
    // VP8 too, without any codec private data.
    VideoTrack vp8;
    vp8.codec = "V_VP8";
    EXPECT_EQ(Load(SimpleFile(Tracks(VideoEntry(vp8)))).U32(ZAN_ITEM_KEY(KeyBitDepth, 0)), 8u);
}

// The display size belongs to the case because a quarter turn swaps width and height.
struct RollCase {
    double roll;
    std::optional<uint32_t> rotation;
    uint32_t displayWidth, displayHeight;
};

TEST(MkvFacts, TheRollOfAFlatProjectionInQuarterTurns) {
    // The reported rotation runs against the roll: 90 gives 360 - 90 = 270, and -90 gives 90. A
    // quarter turn makes 1920x1080 a 1080x1920 display, a half turn leaves it. 45 degrees is no
    // quarter turn and is reported as 0, not as missing.
    const RollCase cases[] = {
        {90.0, 270u, 1080, 1920}, {-90.0, 90u, 1080, 1920}, {180.0, 180u, 1920, 1080},
        {45.0, 0u, 1920, 1080},  {0.0, 0u, 1920, 1080},
    };
    for (const RollCase& c : cases) {
        VideoTrack v;
        v.extraVideo = Master(mkv::kProjection, UInt(mkv::kProjectionType, 0), Float4(mkv::kProjectionPoseRoll, static_cast<float>(c.roll)));
        const auto mkv = Load(SimpleFile(Tracks(VideoEntry(v))));
        ASSERT_TRUE(mkv.ok());
        EXPECT_EQ(mkv.U32(ZAN_ITEM_KEY(KeyRotation, 0)), c.rotation) << c.roll;
        EXPECT_EQ(mkv.U32(ZAN_ITEM_KEY(KeyDisplayWidth, 0)), c.displayWidth) << c.roll;
        EXPECT_EQ(mkv.U32(ZAN_ITEM_KEY(KeyDisplayHeight, 0)), c.displayHeight) << c.roll;
    }
    // A projection of another type (equirectangular) turns nothing.
    VideoTrack sphere;
    sphere.extraVideo = Master(mkv::kProjection, UInt(mkv::kProjectionType, 1), Float4(mkv::kProjectionPoseRoll, 90.0f));
    // Absent, unlike the 0 that a flat projection without a turn reports.
    EXPECT_EQ(Load(SimpleFile(Tracks(VideoEntry(sphere)))).U32(ZAN_ITEM_KEY(KeyRotation, 0)), std::nullopt);
}

TEST(MkvFacts, DisplaySizeFromADisplayAspectRatio) {
    VideoTrack v;
    v.width = 720;
    v.height = 576;
    // Unit 3 makes the display width and height a ratio. The picture height is kept and the width
    // derived from it: 576 * 16 / 9 = 1024.
    v.extraVideo = Bytes().Append(UInt(0x54B0, 16)).Append(UInt(0x54BA, 9)).Append(UInt(0x54B2, 3));
    const auto mkv = Load(SimpleFile(Tracks(VideoEntry(v))));
    EXPECT_EQ(mkv.U32(ZAN_ITEM_KEY(KeyDisplayWidth, 0)), 1024u);
    EXPECT_EQ(mkv.U32(ZAN_ITEM_KEY(KeyDisplayHeight, 0)), 576u);
}

// Type 0x11 marks a subtitle track. It takes track number 3, and further elements go after the
// codec identifier.
Bytes SubtitleEntry(std::string_view codec, const Bytes& more = {}) {
    return Element(0xAE, Bytes()
                             .Append(UInt(0xD7, 3))
                             .Append(UInt(ids::kTrackType, 0x11))
                             .Append(Str(ids::kCodecId, codec))
                             .Append(more));
}

TEST(MkvFacts, SubtitleTracksUnderFfprobesNames) {
    // S_TEXT/ASS and S_SSA share one name. S_KATE has no name in the parser's list, so the
    // identifier is reported unchanged.
    const std::pair<const char*, const char*> cases[] = {
        {"S_TEXT/UTF8", "subrip"}, {"S_TEXT/ASS", "ass"}, {"S_SSA", "ass"}, {"S_VOBSUB", "dvd_subtitle"},
        {"S_HDMV/PGS", "hdmv_pgs_subtitle"}, {"S_DVBSUB", "dvb_subtitle"}, {"D_WEBVTT/SUBTITLES", "webvtt"},
        {"S_KATE", "S_KATE"},
    };
    for (const auto& [id, name] : cases) {
        const auto mkv = Load(SimpleFile(Tracks(VideoEntry(), SubtitleEntry(id, Bytes()
                                                                                   .Append(Str(mkv::kLanguage, "fre"))
                                                                                   .Append(UInt(mkv::kFlagForced, 1))))));
        ASSERT_TRUE(mkv.ok()) << id;
        // The video track is the one format; subtitle tracks are counted and indexed apart, so the
        // subtitle keys below start at 0 although a track precedes it.
        EXPECT_EQ(mkv->GetFormatCount(), 1u) << id;
        EXPECT_EQ(mkv.U32(KeySubtitleCount), 1u) << id;
        EXPECT_EQ(mkv.Text(ZAN_ITEM_KEY(KeySubtitleCodec, 0)), name) << id;
        EXPECT_EQ(mkv.Text(ZAN_ITEM_KEY(KeySubtitleLanguage, 0)), "fre") << id;
        EXPECT_EQ(mkv.U32(ZAN_ITEM_KEY(KeySubtitleForced, 0)), 1u) << id;
    }
}

// The start is in nanoseconds, while the parser reports milliseconds. The atoms share the
// identifier 1, so nothing in these tests may rely on it being unique.
Bytes Atom(uint64_t startNs, std::string_view title) {
    return Master(mkv::kChapterAtom, UInt(0x73C4, 1), UInt(mkv::kChapterTimeStart, startNs),
                  Master(mkv::kChapterDisplay, Str(mkv::kChapString, title), Str(0x437C, "eng")));
}

TEST(MkvFacts, ChaptersOfTheDefaultEditionElseTheFirst) {
    // The edition without the default flag comes first in the file, so position alone would choose
    // the wrong one.
    const Bytes first = Master(mkv::kEditionEntry, Atom(0, "First edition"));
    const Bytes second = Master(mkv::kEditionEntry, UInt(mkv::kEditionFlagDefault, 1), Atom(0, "Intro"),
                                // A sub-chapter is not listed.
                                Master(mkv::kChapterAtom, UInt(mkv::kChapterTimeStart, 90'000'000'000ull),
                                       Master(mkv::kChapterDisplay, Str(mkv::kChapString, "Credits")), Atom(95'000'000'000ull, "Sub")));
    const auto both = Load(File(Info().Append(Tracks(VideoEntry())).Append(Element(mkv::kChapters, Bytes().Append(first).Append(second)))));
    ASSERT_TRUE(both.ok());
    // Two, not three: the atom nested in Credits is left out.
    ASSERT_EQ(both.U32(KeyChapterCount), 2u);
    EXPECT_EQ(both.Text(ZAN_ITEM_KEY(KeyChapterTitle, 0)), "Intro");
    // 90,000,000,000 ns are 90000 ms.
    EXPECT_EQ(both.U32(ZAN_ITEM_KEY(KeyChapterStart, 1)), 90000u);
    EXPECT_EQ(both.Text(ZAN_ITEM_KEY(KeyChapterTitle, 1)), "Credits");

    // With no edition flagged as the default, the first is used.
    const auto one = Load(File(Info().Append(Tracks(VideoEntry())).Append(Element(mkv::kChapters, first))));
    EXPECT_EQ(one.Text(ZAN_ITEM_KEY(KeyChapterTitle, 0)), "First edition");
}

TEST(MkvFacts, ThousandsOfChaptersAreCutTo256) {
    Bytes atoms;
    // The atoms start one second apart, so a start time tells which atom was kept: index 255 at
    // 255000 ms shows that the first 256 stay, in their order.
    for (int i = 0; i < 5000; ++i) atoms.Append(Atom(uint64_t(i) * 1'000'000'000ull, "c"));
    const auto mkv = Load(File(Info().Append(Tracks(VideoEntry())).Append(Element(mkv::kChapters, Element(mkv::kEditionEntry, atoms)))));
    ASSERT_TRUE(mkv.ok());
    EXPECT_EQ(mkv.U32(KeyChapterCount), 256u);
    EXPECT_EQ(mkv.U32(ZAN_ITEM_KEY(KeyChapterStart, 255)), 255000u);
}

}  // namespace
}  // namespace zan
