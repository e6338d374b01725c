// Facts of Ogg streams: the LANGUAGE comment of each stream, chapters
// written as CHAPTERxx comments, Kate and OGM text streams as subtitles,
// the bit depth and chroma sampling of Theora.
#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "common/Harness.h"
#include "core/AttributeKeys.h"
#include "parsers/ogg/OggParser.h"
#include "unit/ogg/OggTestSupport.h"

namespace zan {
namespace {

using namespace zan::oggtest;

Bytes OpusTags(std::initializer_list<std::string> comments) { return Bytes().Text("OpusTags").Append(CommentBlock(comments)); }

// An Opus stream with the given comments, on serial `serial`.
Bytes OpusStream(uint32_t serial, std::initializer_list<std::string> comments) {
    return Join({Page(serial, 0, 0, kFirst, {OpusHead(1, 0, 48000)}), Page(serial, 1, 0, 0, {OpusTags(comments)}),
                 Page(serial, 2, 48000, kLast, {DataPacket()})});
}

// Kate identification header: magic, reserved, version 0.5, 1 header,
// UTF-8, left to right, reserved, granule shift, canvas, granule rate
// 1000/1, language and category.
Bytes KateIdentification(const std::string& language) {
    std::string lang = language;
    lang.resize(16, '\0');
    std::string category = "SUB";
    category.resize(16, '\0');
    return Bytes().U8(0x80).Text("kate").Zeros(3).U8(0).U8(0).U8(5).U8(1).U8(0).U8(0).U8(0).U8(32).Zeros(4)
        .LE32(1000).LE32(1).Text(lang).Text(category);
}

TEST(OggFacts, TheoraIsEightBitsInThePixelFormatOfItsHeader) {
    // The pixel format is bits 4 and 3 of the header's last byte.
    const std::pair<uint8_t, std::optional<std::string>> cases[] = {
        {0, "4:2:0"}, {1, std::nullopt}, {2, "4:2:2"}, {3, "4:4:4"}};
    for (const auto& [format, sampling] : cases) {
        Bytes header = TheoraIdentification();
        header[41] = static_cast<uint8_t>(header[41] | (format << 3));
        const auto ogg = zantest::Load<OggParser>(
            Join({Page(1, 0, 0, kFirst, {header}), Page(1, 1, (int64_t{40} << 6) | 9, kLast, {DataPacket()})}));
        ASSERT_TRUE(ogg.ok()) << int{format};
        EXPECT_EQ(ogg.U32(ZAN_ITEM_KEY(KeyBitDepth, 0)), 8u) << int{format};
        EXPECT_EQ(ogg.Text(ZAN_ITEM_KEY(KeyChromaSubsampling, 0)), sampling) << int{format};
        EXPECT_EQ(ogg.Duration(), 1960u) << int{format};  // the granule shift beside it is read as before
    }
}

TEST(OggFacts, LanguageOfEachStreamFromItsComments) {
    const Bytes file = Join({Page(1, 0, 0, kFirst, {OpusHead(1, 0, 48000)}), Page(2, 0, 0, kFirst, {OpusHead(2, 0, 48000)}),
                             Page(1, 1, 0, 0, {OpusTags({"language=fre"})}),
                             Page(2, 1, 0, 0, {OpusTags({"LANGUAGE=de-AT", "LANGUAGE=en"})}),
                             Page(1, 2, 48000, kLast, {DataPacket()}), Page(2, 2, 48000, kLast, {DataPacket()})});
    const auto ogg = zantest::Load<OggParser>(file);
    ASSERT_TRUE(ogg.ok());
    EXPECT_EQ(ogg.Text(ZAN_ITEM_KEY(KeyLanguage, 0)), "fre");
    EXPECT_EQ(ogg.Text(ZAN_ITEM_KEY(KeyLanguage, 1)), "de-AT");
    // 60 KB of text (as much as one page holds) is no language.
    const auto huge = zantest::Load<OggParser>(OpusStream(1, {"LANGUAGE=" + std::string(60000, 'x')}));
    EXPECT_EQ(huge.Text(ZAN_ITEM_KEY(KeyLanguage, 0)), std::nullopt);
}

TEST(OggFacts, ChaptersFromTheCommentsInTheOrderOfTheirNumbers) {
    const auto ogg = zantest::Load<OggParser>(OpusStream(
        1, {"CHAPTER002=00:01:02.5", "CHAPTER002NAME=Second", "CHAPTER001=00:00:00.000", "CHAPTER001NAME=First",
            "chapter003=01:00:00.250", "CHAPTER004=not a time", "CHAPTER004NAME=Lost", "CHAPTERX=00:00:01.000"}));
    ASSERT_TRUE(ogg.ok());
    ASSERT_EQ(ogg.U32(KeyChapterCount), 3u);
    EXPECT_EQ(ogg.U32(ZAN_ITEM_KEY(KeyChapterStart, 0)), 0u);
    EXPECT_EQ(ogg.Text(ZAN_ITEM_KEY(KeyChapterTitle, 0)), "First");
    EXPECT_EQ(ogg.U32(ZAN_ITEM_KEY(KeyChapterStart, 1)), 62500u);
    EXPECT_EQ(ogg.Text(ZAN_ITEM_KEY(KeyChapterTitle, 1)), "Second");
    EXPECT_EQ(ogg.U32(ZAN_ITEM_KEY(KeyChapterStart, 2)), 3600250u);
    EXPECT_EQ(ogg.Text(ZAN_ITEM_KEY(KeyChapterTitle, 2)), std::nullopt);
}

TEST(OggFacts, ThousandChaptersAreCutTo256) {
    Bytes tags = Bytes().Text("OpusTags").LE32(4).Text("test").LE32(1000);
    for (int i = 0; i < 1000; ++i) {
        const std::string c = "CHAPTER" + std::to_string(100 + i % 900) + "=00:00:0" + std::to_string(i % 10) + ".000";
        tags.LE32(static_cast<uint32_t>(c.size())).Text(c);
    }
    const Bytes file = Join({Page(1, 0, 0, kFirst, {OpusHead(1, 0, 48000)}), Page(1, 1, 0, 0, {tags}),
                             Page(1, 2, 48000, kLast, {DataPacket()})});
    const auto ogg = zantest::Load<OggParser>(file);
    ASSERT_TRUE(ogg.ok());
    EXPECT_EQ(ogg.U32(KeyChapterCount), 256u);
}

TEST(OggFacts, KateAndOgmTextStreamsAreSubtitles) {
    OgmFields text;
    text.type = "text";
    const Bytes file = Join({Page(1, 0, 0, kFirst, {OpusHead(1, 0, 48000)}), Page(2, 0, 0, kFirst, {KateIdentification("de")}),
                             Page(3, 0, 0, kFirst, {OgmPacket(text)}), Page(4, 0, 0, kFirst, {Cut(KateIdentification("x"), 12)}),
                             Page(1, 1, 0, 0, {OpusTags({})}), Page(1, 2, 48000, kLast, {DataPacket()})});
    const auto ogg = zantest::Load<OggParser>(file);
    ASSERT_TRUE(ogg.ok());
    EXPECT_EQ(ogg->GetFormatCount(), 1u);
    ASSERT_EQ(ogg.U32(KeySubtitleCount), 3u);
    EXPECT_EQ(ogg.Text(ZAN_ITEM_KEY(KeySubtitleCodec, 0)), "kate");
    EXPECT_EQ(ogg.Text(ZAN_ITEM_KEY(KeySubtitleLanguage, 0)), "de");
    EXPECT_EQ(ogg.Text(ZAN_ITEM_KEY(KeySubtitleCodec, 1)), "text");
    // A Kate header cut before its language is listed without one.
    EXPECT_EQ(ogg.Text(ZAN_ITEM_KEY(KeySubtitleCodec, 2)), "kate");
    EXPECT_EQ(ogg.Text(ZAN_ITEM_KEY(KeySubtitleLanguage, 2)), std::nullopt);
}

}  // namespace
}  // namespace zan
