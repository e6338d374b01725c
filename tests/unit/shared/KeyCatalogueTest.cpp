/*
 * Checks two kinds of generated text: names for attribute keys and media types, and ISO 8601 dates
 * from seconds since 1970. Both write into a caller's buffer of a fixed maximum size and return
 * the length used.
 */
#include <gtest/gtest.h>

#include <string>

#include "core/IsoTime.h"
#include "core/KeyCatalogue.h"

namespace {

TEST(KeyCatalogueTest, KeysAreNamedByCatalogueFactAndItem) {
    // Keys from 1024 on come in blocks of 256, so 1279 is entry 255 of one block and 1280 entry 0
    // of the next, while 4097 is 4096 + 1. Numbers without a name, in gaps or past the last block,
    // fall back to "key N".
    const std::pair<uint32_t, const char*> cases[] = {
        {1, "KeyMediaType"},          {101, "KeyTitle"},          {218, "KeySplitterValue"},
        {219, "key 219"},             {299, "key 299"},           {300, "KeySubtitleCount"},
        {316, "KeyOrientation"},      {317, "KeyOriginator"},       {320, "KeyImageCount"}, {1023, "key 1023"},         {1024, "KeyLanguage[0]"},
        {1279, "KeyLanguage[255]"},   {1280, "KeyRotation[0]"},   {4097, "KeySubtitleCodec[1]"},
        {5375, "KeyChapterTitle[255]"}, {5376, "KeyChromaSubsampling[0]"}, {5631, "KeyChromaSubsampling[255]"},
        {5632, "key 5632"},       {4294967295u, "key 4294967295"},
    };
    for (const auto& [key, name] : cases) {
        char text[zan::kMaxKeyName];
        const size_t length = zan::AttributeKeyName(key, text);
        EXPECT_EQ(std::string(text, length), name);
    }
    zan::ItemKey item;
    ASSERT_TRUE(zan::FindItemKey(4864 + 7, &item));
    EXPECT_EQ(item.list, zan::ItemList::Chapter);
    EXPECT_EQ(item.index, 7u);
    EXPECT_FALSE(zan::FindItemKey(1023, &item));
    EXPECT_STREQ(zan::MediaTypeName(0), "not recognised");
    EXPECT_STREQ(zan::MediaTypeName(520), "Matroska");
    EXPECT_STREQ(zan::MediaTypeName(518), "unknown");
}

TEST(IsoTimeTest, DatesOfTheProlepticCalendar) {
    // Seconds beyond the years 1 to 9999 are held at the first or last moment of that range, so
    // the year keeps four digits.
    const std::pair<int64_t, const char*> cases[] = {
        {0, "1970-01-01T00:00:00"},
        {-1, "1969-12-31T23:59:59"},
        {951782400, "2000-02-29T00:00:00"},
        {4107542399, "2100-02-28T23:59:59"},
        {-2208988800, "1900-01-01T00:00:00"},
        {-99999999999999, "0001-01-01T00:00:00"},
        {99999999999999, "9999-12-31T23:59:59"},
    };
    for (const auto& [seconds, text] : cases) {
        char out[zan::kMaxIsoTime];
        EXPECT_EQ(std::string(out, zan::IsoDateTime(seconds, out)), text) << seconds;
    }
    char out[zan::kMaxIsoTime];
    EXPECT_EQ(std::string(out, zan::IsoUtcTime(1714566896, 0, out)), "2024-05-01T12:34:56Z");
    // The second argument is microseconds; 0 leaves the fraction out altogether.
    EXPECT_EQ(std::string(out, zan::IsoUtcTime(1714566896, 999999, out)), "2024-05-01T12:34:56.999999Z");
}

}  // namespace
