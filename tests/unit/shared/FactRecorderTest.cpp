/*
 * Feeds FactRecorder raw facts from media files and reads back what reached the AttributeStore
 * behind it. The table-driven tests build a new store for each case, so a refused fact shows as an
 * absent key and cannot be hidden by the case before. The Attr helpers return an optional, and
 * std::nullopt in a table therefore means that nothing may be stored. Facts of one stream or list
 * entry are read under ZAN_ITEM_KEY with the index, facts of the whole file under the plain key.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <optional>
#include <tuple>
#include <string>

#include "common/Readers.h"
#include "core/AttributeKeys.h"
#include "core/AttributeStore.h"
#include "core/FactRecorder.h"

namespace {

using zan::FactRecorder;
using zantest::AttrBool;
using zantest::AttrString;
using zantest::AttrU32;

// The code is stored unchanged or not at all. A blank inside, a leading hyphen, a letter outside
// ASCII and an over-long run of letters are each enough to refuse it. The length 65536 would
// become 0 if it were ever cut to 16 bits, so that case also guards the length check.
TEST(FactRecorderTest, LanguagesAreKeptOnlyWhenTheyLookLikeLanguageCodes) {
    const std::pair<std::u16string, bool> cases[] = {
        {u"eng", true},   {u"und", true},  {u"en-US", true}, {u"zh-Hant-TW", true},
        {u"", false},     {u"e n", false}, {u"-en", false},  {u"fran\u00e7ais", false},
        {std::u16string(36, u'a'), false}, {std::u16string(65536, u'e'), false},
    };
    for (const auto& [code, kept] : cases) {
        zan::AttributeStore store;
        FactRecorder(store).Language(2, code);
        const auto stored = AttrString(store, ZAN_ITEM_KEY(zan::KeyLanguage, 2));
        // The message shows at most 12 characters, which keeps a failure of the 65536-character
        // case readable.
        EXPECT_EQ(stored.has_value(), kept) << std::string(code.begin(), code.begin() + std::min<size_t>(code.size(), 12));
        if (kept) {
            EXPECT_EQ(*stored, code);
        }
    }
}

// The angle is reduced by whole turns before it is judged: 360 is stored as 0 and 450 as 90. An
// angle of 0 is stored too, which differs from 45 or 91, where the key stays absent.
TEST(FactRecorderTest, RotationKeepsQuarterTurnsOnly) {
    const std::pair<uint32_t, std::optional<uint32_t>> cases[] = {
        {0, 0}, {90, 90}, {180, 180}, {270, 270}, {360, 0}, {450, 90}, {45, std::nullopt}, {91, std::nullopt},
    };
    for (const auto& [degrees, stored] : cases) {
        zan::AttributeStore store;
        FactRecorder(store).Rotation(0, degrees);
        EXPECT_EQ(AttrU32(store, zan::KeyRotation), stored) << degrees;
    }
}

TEST(FactRecorderTest, StreamFactsGoUnderTheStreamsKeyAndStopAtTheLastItem) {
    zan::AttributeStore store;
    FactRecorder facts(store);
    // A portrait size, so that width and height stored the wrong way round would show.
    facts.DisplaySize(3, 1080, 1920);
    facts.BitDepth(3, 10);
    facts.Default(3, true);
    // A false flag is a fact of its own and is stored as 0, not left out.
    facts.Forced(3, false);
    // Valid indexes end at ZAN_MAX_ITEMS - 1. Blocks of item keys lie side by side
    // (KeyLanguage[255] is 1279, KeyRotation[0] is 1280), so an index one too high would write
    // another block's fact for stream 0.
    facts.Rotation(ZAN_MAX_ITEMS, 90);
    facts.Language(ZAN_MAX_ITEMS, u"eng");
    EXPECT_EQ(AttrU32(store, ZAN_ITEM_KEY(zan::KeyDisplayWidth, 3)), 1080u);
    EXPECT_EQ(AttrU32(store, ZAN_ITEM_KEY(zan::KeyDisplayHeight, 3)), 1920u);
    EXPECT_EQ(AttrU32(store, ZAN_ITEM_KEY(zan::KeyBitDepth, 3)), 10u);
    EXPECT_EQ(AttrBool(store, ZAN_ITEM_KEY(zan::KeyDefault, 3)), 1u);
    EXPECT_EQ(AttrBool(store, ZAN_ITEM_KEY(zan::KeyForced, 3)), 0u);
    // The next block's first key is not reached by the last stream's fact.
    EXPECT_FALSE(zantest::HasAttr(store, zan::KeyDisplayWidth));
    EXPECT_FALSE(zantest::HasAttr(store, zan::KeyRotation + ZAN_MAX_ITEMS));
    EXPECT_FALSE(zantest::HasAttr(store, zan::KeyLanguage + ZAN_MAX_ITEMS));
}

TEST(FactRecorderTest, ChromaSubsamplingTakesOnlyItsFiveNames) {
    zan::AttributeStore store;
    FactRecorder facts(store);
    facts.ChromaSubsampling(0, u"4:2:2");
    // Starts with a valid name but is longer, so a comparison of the beginning alone would wrongly
    // take it.
    facts.ChromaSubsampling(1, u"4:2:2:4");
    facts.ChromaSubsampling(2, u"");
    facts.ChromaSubsampling(ZAN_MAX_ITEMS, u"4:2:0");
    EXPECT_EQ(zantest::AttrString(store, ZAN_ITEM_KEY(zan::KeyChromaSubsampling, 0)), u"4:2:2");
    EXPECT_FALSE(zantest::HasAttr(store, ZAN_ITEM_KEY(zan::KeyChromaSubsampling, 1)));
    EXPECT_FALSE(zantest::HasAttr(store, ZAN_ITEM_KEY(zan::KeyChromaSubsampling, 2)));
    EXPECT_FALSE(zantest::HasAttr(store, zan::KeyChromaSubsampling + ZAN_MAX_ITEMS));
}

TEST(FactRecorderTest, ColourSetsWhatTheFileSpecifiesAndHdrForPqAndHlg) {
    struct Case {
        zan::ColourDescription colour;
        // What each key must hold afterwards; std::nullopt means that the key must be absent.
        std::optional<uint32_t> primaries, transfer, matrix, range, hdr;
    };
    // Each value is judged alone. In the last case 300, matrix 2 and range 7 are dropped, yet
    // transfer 16 is stored and still sets HDR to 1. Transfer 1 gives HDR 0, a definite no, while
    // transfer 2 leaves the HDR key out because nothing is known.
    const Case cases[] = {
        {{9, 16, 9, 0}, 9, 16, 9, 0, 1},
        {{9, 18, 9, 1}, 9, 18, 9, 1, 1},
        {{1, 1, 1, 0}, 1, 1, 1, 0, 0},
        {{2, 2, 2, -1}, std::nullopt, std::nullopt, std::nullopt, std::nullopt, std::nullopt},
        {{300, 16, 2, 7}, std::nullopt, 16, std::nullopt, std::nullopt, 1},
    };
    for (const Case& c : cases) {
        zan::AttributeStore store;
        FactRecorder(store).Colour(1, c.colour);
        EXPECT_EQ(AttrU32(store, ZAN_ITEM_KEY(zan::KeyColorPrimaries, 1)), c.primaries);
        EXPECT_EQ(AttrU32(store, ZAN_ITEM_KEY(zan::KeyColorTransfer, 1)), c.transfer);
        EXPECT_EQ(AttrU32(store, ZAN_ITEM_KEY(zan::KeyColorMatrix, 1)), c.matrix);
        EXPECT_EQ(AttrU32(store, ZAN_ITEM_KEY(zan::KeyColorRange, 1)), c.range);
        EXPECT_EQ(AttrBool(store, ZAN_ITEM_KEY(zan::KeyHdr, 1)), c.hdr);
    }
}

// A file that claims millions of chapters costs at most ZAN_MAX_ITEMS of them.
TEST(FactRecorderTest, ListsAreCountedAndCapped) {
    zan::AttributeStore store;
    FactRecorder facts(store);
    uint32_t accepted = 0;
    // AddChapter returns false once the list is full, and that ends the loop; the bound of two
    // million is reached only if the cap fails.
    for (uint32_t i = 0; i < 2000000 && facts.AddChapter(i * 1000, u"  Chapter  "); ++i) ++accepted;
    EXPECT_EQ(accepted, ZAN_MAX_ITEMS);
    EXPECT_EQ(AttrU32(store, zan::KeyChapterCount), ZAN_MAX_ITEMS);
    // The last accepted chapter has index 255 and was given 255 * 1000 as its start.
    EXPECT_EQ(AttrU32(store, ZAN_ITEM_KEY(zan::KeyChapterStart, 255)), 255000u);
    EXPECT_EQ(AttrString(store, ZAN_ITEM_KEY(zan::KeyChapterTitle, 0)), u"Chapter");

    // Subtitles are counted apart from chapters, so the full chapter list does not stop them.
    EXPECT_TRUE(facts.AddSubtitle(u"mov_text", u"eng", false));
    // The over-long language is refused on its own: the subtitle is still added and counted, with
    // its codec and forced flag, and only its language key stays absent.
    EXPECT_TRUE(facts.AddSubtitle(u"subrip", std::u16string(64 * 1024, u'x'), true));
    EXPECT_EQ(AttrU32(store, zan::KeySubtitleCount), 2u);
    EXPECT_EQ(AttrString(store, ZAN_ITEM_KEY(zan::KeySubtitleCodec, 1)), u"subrip");
    EXPECT_FALSE(zantest::HasAttr(store, ZAN_ITEM_KEY(zan::KeySubtitleLanguage, 1)));
    EXPECT_EQ(AttrBool(store, ZAN_ITEM_KEY(zan::KeySubtitleForced, 1)), 1u);
}

// The part before the slash is the number, the part after it the total, and blanks around either
// are ignored. A missing total is accepted ("7/" gives 7 alone), a missing number refuses the
// whole text. 1234567890 would fit in 32 bits, so its refusal comes from a tighter limit than the
// type's.
TEST(FactRecorderTest, NumberPairsAsTagsStoreThem) {
    struct Case {
        std::u16string text;
        bool ok;
        std::optional<uint32_t> number, total;
    };
    const Case cases[] = {
        {u"3", true, 3, std::nullopt},       {u"3/12", true, 3, 12},         {u" 03 / 12 ", true, 3, 12},
        {u"7/", true, 7, std::nullopt},      {u"/12", false, std::nullopt, std::nullopt},
        {u"x", false, std::nullopt, std::nullopt}, {u"1234567890", false, std::nullopt, std::nullopt},
    };
    for (const Case& c : cases) {
        zan::AttributeStore store;
        FactRecorder facts(store);
        EXPECT_EQ(facts.TrackNumberText(c.text), c.ok);
        EXPECT_EQ(AttrU32(store, zan::KeyTrackNumber), c.number);
        EXPECT_EQ(AttrU32(store, zan::KeyTrackTotal), c.total);
        // The same text goes to the disc keys of the same store, and by the same rule.
        EXPECT_EQ(facts.DiscNumberText(c.text), c.ok);
        EXPECT_EQ(AttrU32(store, zan::KeyDiscNumber), c.number);
    }
}

TEST(FactRecorderTest, TextIsTrimmedCutAndEmptyTextSetsNothing) {
    zan::AttributeStore store;
    FactRecorder facts(store);
    // The explicit length 9 keeps the NUL in the string: two blanks, five letters, a blank and the
    // NUL. Trimming must remove both the NUL and the blank before it.
    facts.Text(zan::KeyComposer, std::u16string(u"  Clara \0", 9));
    facts.Text(zan::KeyAlbumArtist, u"   ");
    facts.Text(zan::KeyComment, std::u16string(FactRecorder::kMaxText + 10, u'c'));
    // EXIF orientations run from 1 to 8, so 9 must leave the key absent.
    facts.Orientation(9);
    EXPECT_EQ(AttrString(store, zan::KeyComposer), u"Clara");
    EXPECT_FALSE(zantest::HasAttr(store, zan::KeyAlbumArtist));
    EXPECT_EQ(AttrString(store, zan::KeyComment)->size(), FactRecorder::kMaxText);
    EXPECT_FALSE(zantest::HasAttr(store, zan::KeyOrientation));
}

// Latitude is written with a sign, two digits and five decimals, longitude with three digits,
// altitude with one decimal, and a slash closes the text. So 2.295 becomes +002.29500, and zero
// takes a plus sign. Values outside 90 or 180 degrees, or NaN, store nothing.
TEST(FactRecorderTest, LocationAsIso6709) {
    struct Case {
        double latitude, longitude;
        std::optional<double> altitude;
        std::optional<std::u16string> text;
    };
    const Case cases[] = {
        {48.8577, 2.295, 35.0, u"+48.85770+002.29500+35.0/"},
        {-33.8688, -151.2093, std::nullopt, u"-33.86880-151.20930/"},
        {0, 0, -12.3, u"+00.00000+000.00000-12.3/"},
        {91, 0, std::nullopt, std::nullopt},
        {0, 181, std::nullopt, std::nullopt},
        {std::nan(""), 0, std::nullopt, std::nullopt},
    };
    for (const Case& c : cases) {
        zan::AttributeStore store;
        // Altitude is passed by pointer, null when there is none; it points into the case, which
        // outlives the call.
        FactRecorder(store).Location(c.latitude, c.longitude, c.altitude ? &*c.altitude : nullptr);
        EXPECT_EQ(AttrString(store, zan::KeyLocation), c.text) << c.latitude << " " << c.longitude;
    }
}

// ISO 6709 text as files store it is kept as it stands; anything else is
// no position.
TEST(FactRecorderTest, LocationTextAsStored) {
    // The count of digits before the point tells the form: +4851+00217 is 48 degrees 51 minutes
    // and 2 degrees 17 minutes, and two more digits add seconds. A point needs digits after it, so
    // "+48." is refused, and nothing may follow the closing slash. The case of 70000 digits checks
    // that length alone does no harm.
    const std::pair<std::u16string, bool> cases[] = {
        {u"+48.8577+002.2950/", true},
        {u"+48.8577+002.2950+035.000/", true},
        {u"-33.8688-151.2093", true},            // no closing slash (some writers)
        {u"+4851+00217/", true},                 // degrees and minutes
        {u"+485127.7+0021742.0/", true},         // and seconds
        {u"+40.7127-074.0059+10CRSWGS_84/", true},
        {u"+91.0000+000.0000/", false},          // off the globe
        {u"+48.8577+181.0000/", false},
        {u"48.8577, 2.2950", false},             // not ISO 6709
        {u"+48.8577/", false},
        {u"+48.8577+002.2950/junk", false},
        {u"+48.+002.2950/", false},
        {u"", false},
        {u"+" + std::u16string(70000, u'1') + u"+002/", false},
    };
    for (const auto& [text, kept] : cases) {
        zan::AttributeStore store;
        EXPECT_EQ(FactRecorder(store).LocationText(text), kept) << zantest::Utf8(text.substr(0, 40));
        if (kept) {
            EXPECT_EQ(AttrString(store, zan::KeyLocation), text);
        } else {
            EXPECT_FALSE(zantest::HasAttr(store, zan::KeyLocation));
        }
    }
}

// The date must have its colons, digits and seconds in place, or nothing is stored. The offset is
// judged apart: "2:00" lacks its sign and first digit, so it is dropped and the date is kept
// without a zone.
TEST(FactRecorderTest, ExifDatesBecomeIso8601) {
    const std::tuple<std::string, std::string, std::optional<std::u16string>> cases[] = {
        {"2024:05:01 12:34:56", "+02:00", u"2024-05-01T12:34:56+02:00"},
        {"2024:05:01 12:34:56", "", u"2024-05-01T12:34:56"},
        {"2024:05:01 12:34:56", "2:00", u"2024-05-01T12:34:56"},
        {"2024-05-01 12:34:56", "", std::nullopt},
        {"    :  :     :  :  ", "", std::nullopt},
        {"2024:05:01 12:34", "", std::nullopt},
    };
    for (const auto& [date, offset, iso] : cases) {
        zan::AttributeStore store;
        EXPECT_EQ(FactRecorder(store).DateOriginal(date, offset), iso.has_value()) << date;
        EXPECT_EQ(AttrString(store, zan::KeyDateOriginal), iso) << date;
    }
}

}  // namespace
