// The music library's tags of MP4 and QuickTime files: the items of the
// tag list ("ilst"), QuickTime user data text and the 3GPP location box,
// as facts beside the original text keys.
#include <gtest/gtest.h>

#include "core/AttributeKeys.h"
#include "unit/mp4/Mp4TestSupport.h"

namespace zan {
namespace {

using namespace zan::test;

// Box type "\xA9xyz" and the like.
std::string Copyright(const char* letters) { return std::string("\xA9") + letters; }

// An item of the tag list: a box named for the tag holding one "data" box
// (type indicator, locale, value).
Bytes Item(const std::string& type, uint32_t dataType, const Bytes& value) {
    return Box(type, Box("data", Cat(Be32(dataType), Be32(0), value)));
}
Bytes TextItem(const std::string& type, const std::string& text) { return Item(type, 1, Text(text)); }
Bytes PairItem(const std::string& type, uint16_t number, uint16_t total) {
    // Four 16-bit fields make eight bytes, with the numbers in the middle: 3 of 12 becomes 00 00
    // 00 03 00 0C 00 00.
    return Item(type, 0, Cat(Be16(0), Be16(number), Be16(total), Be16(0)));
}

Bytes UserData(const Bytes& children) { return Box("udta", children); }
Bytes TagList(const Bytes& items) {
    // The leading Be32(0) is the version and flags of "meta", which stand before its child boxes.
    // The handler "mdir" marks the list as iTunes-style metadata.
    return Box("meta", Cat(Be32(0), Box("hdlr", Cat(Be32(0), Be32(0), Text("mdirappl"), Zeros(9))), Box("ilst", items)));
}
// QuickTime user data text: length, language, text.
Bytes UserText(const std::string& type, const std::string& text) {
    // The length counts the text alone, without itself or the language. 0x55C4 is "und" packed as
    // three 5-bit letters (21, 14, 4).
    return Box(type, Cat(Be16(static_cast<uint32_t>(text.size())), Be16(0x55C4), Text(text)));
}

// The user data goes in after the track as a child of "moov", so it belongs to the movie and not
// to the track.
LoadedMp4 LoadWithUserData(const Bytes& udta) { return LoadMp4(Cat(Ftyp("M4A "), Box("moov", Cat(Mvhd(1000, 1000), AudioTrack(Mp4aEntry()), udta)))); }

TEST(Mp4Tags, MusicLibraryItems) {
    const Bytes items = Cat(TextItem(Copyright("nam"), "Song"), TextItem("aART", "Band"), TextItem(Copyright("wrt"), "Writer"),
                            TextItem(Copyright("day"), "2021-05-04"), TextItem(Copyright("cmt"), "A comment"),
                            TextItem(Copyright("too"), "Lavf59.27.100"), PairItem("trkn", 3, 12), PairItem("disk", 1, 2),
                            Item("cpil", 21, Bytes{1}));
    const auto mp4 = LoadWithUserData(UserData(TagList(items)));
    ASSERT_TRUE(mp4.ok());
    EXPECT_EQ(mp4.Text(KeyTitle), "Song");
    EXPECT_EQ(mp4.Text(KeyAlbumArtist), "Band");
    EXPECT_EQ(mp4.Text(KeyComposer), "Writer");
    EXPECT_EQ(mp4.Text(KeyDate), "2021-05-04");
    EXPECT_EQ(mp4.Text(KeyYear), "2021-05-04");  // key 109 as before: the whole text
    EXPECT_EQ(mp4.Text(KeyComment), "A comment");
    // The one comment item has to answer under both keys.
    EXPECT_EQ(mp4.Text(KeyDescription), "A comment");
    EXPECT_EQ(mp4.Text(KeyEncoder), "Lavf59.27.100");
    EXPECT_EQ(mp4.U32(KeyTrackNumber), 3u);
    EXPECT_EQ(mp4.U32(KeyTrackTotal), 12u);
    EXPECT_EQ(mp4.U32(KeyDiscNumber), 1u);
    EXPECT_EQ(mp4.U32(KeyDiscTotal), 2u);
    EXPECT_EQ(mp4.U32(KeyCompilation), 1u);
}

TEST(Mp4Tags, NumbersAndFlagsOfOtherShapes) {
    struct Case {
        const char* name;
        Bytes items;
        std::optional<uint32_t> track, total, compilation;
    };
    // An empty optional means that the key must be missing, which is not the same as 0: a "cpil"
    // byte of 0 reports 0, an empty one reports nothing. The cut pair does hold the number 4, but
    // without the bytes of the total even the track number is dropped.
    const Case cases[] = {
        {"a track without total", PairItem("trkn", 7, 0), 7u, std::nullopt, std::nullopt},
        {"0 of 0", PairItem("trkn", 0, 0), std::nullopt, std::nullopt, std::nullopt},
        {"largest numbers", PairItem("trkn", 65535, 65535), 65535u, 65535u, std::nullopt},
        {"cut short", Item("trkn", 0, Cat(Be16(0), Be16(4))), std::nullopt, std::nullopt, std::nullopt},
        {"text instead of numbers", Item("trkn", 1, Text("3/12")), std::nullopt, std::nullopt, std::nullopt},
        {"not a compilation", Item("cpil", 21, Bytes{0}), std::nullopt, std::nullopt, 0u},
        {"empty flag", Item("cpil", 21, Bytes{}), std::nullopt, std::nullopt, std::nullopt},
    };
    for (const auto& c : cases) {
        const auto mp4 = LoadWithUserData(UserData(TagList(c.items)));
        ASSERT_TRUE(mp4.ok()) << c.name;
        EXPECT_EQ(mp4.U32(KeyTrackNumber), c.track) << c.name;
        EXPECT_EQ(mp4.U32(KeyTrackTotal), c.total) << c.name;
        EXPECT_EQ(mp4.U32(KeyCompilation), c.compilation) << c.name;
    }
}

// Phones and QuickTime keep user data text in "udta": the place in ISO
// 6709 (©xyz), the software (©swr), the date.
TEST(Mp4Tags, QuickTimeUserDataText) {
    // These boxes lie directly in "udta", with no "meta" or "ilst" around them.
    const auto mp4 = LoadWithUserData(UserData(Cat(UserText(Copyright("xyz"), "+48.8577+002.2950+035.000/"),
                                                   UserText(Copyright("swr"), "Lavf59.27.100"),
                                                   UserText(Copyright("day"), "2020"))));
    ASSERT_TRUE(mp4.ok());
    EXPECT_EQ(mp4.Text(KeyLocation), "+48.8577+002.2950+035.000/");
    EXPECT_EQ(mp4.Text(KeyEncoder), "Lavf59.27.100");
    EXPECT_EQ(mp4.Text(KeyDate), "2020");
    EXPECT_EQ(mp4.Text(KeyYear), "2020");
}

TEST(Mp4Tags, LocationThatIsNoPositionIsNotKept) {
    // The second text is well formed, but a latitude ends at 90 degrees. The third has 70000
    // characters, more than a 16-bit length can state (65535). In each case only the location is
    // lost and the file still loads.
    for (const std::string& text : {std::string("somewhere"), std::string("+99.0000+002.0000/"), std::string(70000, '+')}) {
        const auto mp4 = LoadWithUserData(UserData(UserText(Copyright("xyz"), text)));
        ASSERT_TRUE(mp4.ok());
        EXPECT_FALSE(mp4.Has(KeyLocation)) << text.substr(0, 20);
    }
}

// 3GPP "loci": name, role, then longitude, latitude and altitude in
// 16.16 fixed point; the first position of the file wins.
TEST(Mp4Tags, LocationBox) {
    // The cast goes through int32_t because converting a negative double straight to an unsigned
    // type is undefined. It cuts towards zero: -151.2093 * 65536 is about -9909652.68 and is
    // stored as -9909652.
    auto fixed = [](double v) { return Be32(static_cast<uint32_t>(static_cast<int32_t>(v * 65536.0))); };
    const Bytes loci = Box("loci", Cat(Be32(0), Be16(0x15C7), Text("Home"), Zeros(1), Bytes{0}, fixed(2.2950),
                                       fixed(48.8577), fixed(35.0), Text("earth"), Zeros(2)));
    const auto mp4 = LoadWithUserData(UserData(loci));
    ASSERT_TRUE(mp4.ok());
    // The box stores longitude first, the text gives latitude first.
    EXPECT_EQ(mp4.Text(KeyLocation), "+48.85770+002.29500+35.0/");

    // The name is UTF-16 with a byte order mark and ends with two zero bytes. The high byte of 'H'
    // is zero as well, so a reader that stopped at the first zero byte would take every later
    // field from the wrong place.
    const Bytes utf16Name = Box("loci", Cat(Be32(0), Be16(0x15C7), Bytes{0xFE, 0xFF, 0, 'H', 0, 0}, Bytes{0},
                                            fixed(-151.2093), fixed(-33.8688), fixed(0), Zeros(2)));
    const auto both = LoadWithUserData(UserData(Cat(utf16Name, UserText(Copyright("xyz"), "+48.8577+002.2950/"))));
    ASSERT_TRUE(both.ok());
    // The last digits show the cut made by the fixed point: -9909652 / 65536 is -151.20929, not
    // -151.20930.
    EXPECT_EQ(both.Text(KeyLocation), "-33.86879-151.20929+0.0/");

    // The box ends after the longitude, and half a position must not be reported.
    const Bytes cut = Box("loci", Cat(Be32(0), Be16(0x15C7), Text("Home"), Zeros(1), Bytes{0}, fixed(2.0)));
    const auto none = LoadWithUserData(UserData(cut));
    ASSERT_TRUE(none.ok());
    EXPECT_FALSE(none.Has(KeyLocation));
}

}  // namespace
}  // namespace zan
