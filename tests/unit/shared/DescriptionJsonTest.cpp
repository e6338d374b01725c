/*
 * Checks the JSON text that DescriptionJson writes for a described file, character by character
 * where it matters. A fixture fills a reference-counted test parser with a stream and facts, and
 * wraps it in a Description as a successful load would. One test compares the full text, another
 * the contract between measuring and writing into a caller's buffer, and the last the error part
 * of descriptions that have no object. The text is always sized with Measure first, which does not
 * count the terminating zero, so a buffer needs one character more.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/AttributeKeys.h"
#include "core/Description.h"
#include "core/DescriptionJson.h"
#include "core/FactRecorder.h"
#include "unit/shared/TestParser.h"

namespace {

using zan::Description;
using zan::DescriptionJson;

// Measures, writes and checks that both agree. For a text of 10 characters the buffer has 11,
// Write returns 10, and the resize drops the terminating zero that Write put last.
std::string Json(const Description& d) {
    const DescriptionJson json(d);
    std::string out(json.Measure() + 1, '\0');
    const size_t length = json.Write(out.data(), out.size());
    EXPECT_EQ(length + 1, out.size());
    out.resize(length);
    return out;
}

// An information object with one video stream and the facts a rotated
// phone clip with subtitles, chapters and tags would give.
class DescribedObject : public ::testing::Test {
protected:
    void SetUp() override {
        parser = new zantest::TestParser();
        // This reference is the one that TearDown gives back.
        parser->AddRef();
        zan::StreamRecord video(zan::StreamVideo);
        video.SetCodecName(u"H.264");
        zan::VideoFormat v{};
        v.width = 1920;
        v.height = 1080;
        v.frameRate = 29.97;
        video.SetVideo(v);
        // Comes out in decimal: 0x10001 is "codec_id":65537.
        video.format.codecId = 0x10001;
        parser->AddStream(video);
        zan::FactRecorder facts(parser->attributes);
        facts.Language(0, u"eng");
        facts.Rotation(0, 90);
        // The stored 1920x1080 picture turned by 90 degrees, so width and height change places.
        facts.DisplaySize(0, 1080, 1920);
        // These numbers are expected twice: as names (bt2020, smpte2084, bt2020nc, limited) in the
        // stream and as 9, 16, 9, 0 among the attributes. The hdr flag is not set by hand; it
        // follows from this call.
        facts.Colour(0, zan::ColourDescription{9, 16, 9, 0});
        facts.AddSubtitle(u"mov_text", u"fra", true);
        facts.AddChapter(0, u"Intro");
        // A chapter without a title: the expected text has its start but neither a title member
        // nor a KeyChapterTitle[1].
        facts.AddChapter(61500, u"");
        facts.Text(zan::KeyTitle, u"Clip");
        facts.TrackNumber(3, 12);
        facts.Compilation(true);
        facts.Text(zan::KeyMake, u"Maker");
        // Four bytes show the padding of base64: 1, 2, 3 give AQID and the lone 4 gives BA==.
        const uint8_t blob[] = {1, 2, 3, 4};
        parser->attributes.SetBlob(zan::KeyPps, blob, sizeof blob);
        parser->SetU32(zan::KeyMediaType, 517);
    }
    void TearDown() override { parser->Release(); }

    Description Loaded() {
        Description d;
        d.name = u"clip.mp4";
        d.hasName = true;
        d.code = 517;
        d.object = parser;
        d.hasSize = true;
        d.size = 4096;
        d.hasModified = true;
        // Seconds since 1970 and microseconds: 250 is written as .000250, with its leading zeros.
        d.modified = {1714566896, 250};
        return d;
    }

    zantest::TestParser* parser = nullptr;
};

// Compares the whole text, so the order of the members is checked as well. A fact shows up in its
// own place and again under its key name, with the stream, subtitle or chapter index in brackets.
// KeySeekable is not set in SetUp; it comes with the test parser.
TEST_F(DescribedObject, FactsGoToTheirPlacesAndEveryAttributeByName) {
    EXPECT_EQ(Json(Loaded()),
              R"({"schema":1,"path":"clip.mp4","size":4096,"mtime":"2024-05-01T12:34:56.000250Z","code":517,)"
              R"("type":"MP4","has_info":true,"duration_ms":0,"streams":[{"index":0,"kind":"video",)"
              R"("codec_name":"H.264","codec_id":65537,"codec_id_name":"H.264","width":1920,"height":1080,)"
              R"("bit_rate":0,"frame_rate":29.97,"aspect_x":0,"aspect_y":0,"language":"eng","rotation":90,)"
              R"("display_width":1080,"display_height":1920,"color_primaries":"bt2020",)"
              R"("color_transfer":"smpte2084","color_matrix":"bt2020nc","color_range":"limited","hdr":true}],)"
              R"("subtitles":[{"index":0,"codec_name":"mov_text","language":"fra","forced":true}],)"
              R"("chapters":[{"index":0,"start_ms":0,"title":"Intro"},{"index":1,"start_ms":61500}],)"
              R"("tags":{"title":"Clip","track":3,"track_total":12,"compilation":true},"capture":{"make":"Maker"},)"
              R"("attributes":{"KeyMediaType":517,"KeySeekable":true,"KeyTitle":"Clip",)"
              R"("KeyPps":{"length":4,"base64":"AQIDBA=="},"KeySubtitleCount":1,"KeyChapterCount":2,)"
              R"("KeyTrackNumber":3,"KeyTrackTotal":12,"KeyCompilation":true,"KeyMake":"Maker",)"
              R"("KeyLanguage[0]":"eng","KeyRotation[0]":90,"KeyDisplayWidth[0]":1080,"KeyDisplayHeight[0]":1920,)"
              R"("KeyColorPrimaries[0]":9,"KeyColorTransfer[0]":16,"KeyColorMatrix[0]":9,"KeyColorRange[0]":0,)"
              R"("KeyHdr[0]":true,"KeySubtitleCodec[0]":"mov_text","KeySubtitleLanguage[0]":"fra",)"
              R"("KeySubtitleForced[0]":true,"KeyChapterStart[0]":0,"KeyChapterStart[1]":61500,)"
              R"("KeyChapterTitle[0]":"Intro"}})");
}

// Objects below and above the writer's stack buffer (a cover picture of
// 6000 bytes takes 8000 in base64): the same contract for both.
TEST_F(DescribedObject, ABufferTooSmallGetsTheSizeNeededAndNothingElse) {
    // The round without a picture has to come first, because the blob set in the second stays in
    // the fixture's parser.
    for (const size_t picture : {size_t{0}, size_t{6000}}) {
        if (picture != 0) {
            const std::vector<uint8_t> bytes(picture, 0xFF);
            parser->attributes.SetBlob(zan::KeyPicture, bytes.data(), static_cast<uint32_t>(bytes.size()));
        }
        const Description d = Loaded();
        const DescriptionJson json(d);
        const size_t length = json.Measure();
        // Makes sure that the two rounds really fall on either side of the stack buffer's size.
        EXPECT_EQ(length > DescriptionJson::kScratchBytes, picture != 0);
        // The full length is still one too small, as the terminating zero needs room too.
        for (size_t capacity : {size_t{1}, size_t{64}, DescriptionJson::kScratchBytes, length}) {
            // In the small round the stack buffer's size would be enough for the text, so it is no
            // failing case there.
            if (capacity > length) continue;
            // The 16 extra characters are guards past the stated capacity. After a refused write
            // only the first character may have changed, to a zero, and no partial text may be
            // left.
            std::vector<char> buffer(capacity + 16, '#');
            EXPECT_EQ(json.Write(buffer.data(), capacity), length);
            EXPECT_EQ(buffer[0], '\0');
            for (size_t i = 1; i < buffer.size(); ++i) ASSERT_EQ(buffer[i], '#') << capacity;
        }
        // A null buffer of capacity 0 is a plain question for the length.
        EXPECT_EQ(json.Write(nullptr, 0), length);
        // Room for the text, its terminating zero and one guard character.
        std::vector<char> exact(length + 2, '#');
        EXPECT_EQ(json.Write(exact.data(), length + 1), length);
        EXPECT_EQ(exact[length], '\0');
        EXPECT_EQ(exact[length + 1], '#');
        const std::string text(exact.data(), length);
        EXPECT_EQ(text.front(), '{');
        EXPECT_EQ(text.back(), '}');
        if (picture != 0) {
            // Three 0xFF bytes are four groups of six set bits, each written as a slash, so 6000
            // bytes give 8000 slashes without padding.
            EXPECT_NE(text.find(std::string(picture / 3 * 4, '/')), std::string::npos);
        }
    }
}

// The error is a fragment to be found in the text, not the whole of it; the label names the case
// when a check fails.
struct FailureCase {
    const char* label;
    Description d;
    std::string error;
};

TEST(DescriptionJsonTest, FailuresCarryTheirReason) {
    Description notFound;
    notFound.name = u"gone.mp4";
    notFound.hasName = true;
    notFound.failure = ZAN_FAILURE_NotFound;
    Description looksLike;
    looksLike.failure = ZAN_FAILURE_NotRecognised;
    looksLike.looksLike = 520;
    // Given in upper case, but expected in lower case both in the advice to rename and in the
    // extension member.
    looksLike.looksLikeExtension = u"MKV";
    Description noParser;
    noParser.code = 525;
    noParser.failure = ZAN_FAILURE_Unreadable;
    noParser.noParser = true;
    Description missing;
    missing.code = 513;
    missing.failure = ZAN_FAILURE_ComponentMissing;
    // The names are expected without .dll, joined by "or" in the message and as a separate list at
    // the end of the text.
    missing.missingComponents = {u"AuxParse1.dll", u"Mxpar.dll"};
    const FailureCase cases[] = {
        {"not found", notFound, R"("error":{"reason":"not_found","message":"no such file"})"},
        {"looks like", looksLike,
         R"("error":{"reason":"not_recognised","message":"not recognised by its name; looks like Matroska (520): )"
         R"(rename to .mkv","looks_like":{"code":520,"type":"Matroska","extension":"mkv"}})"},
        {"no parser", noParser,
         R"("error":{"reason":"unreadable","message":"recognised as WTV (525) by its name; this library has no )"
         R"(parser for it"})"},
        {"component", missing,
         R"("error":{"reason":"component_missing","message":"recognised as MPEG program or transport stream )"
         R"((513) by its name, but the component AuxParse1 or Mxpar it needs is missing"})"},
    };
    for (const FailureCase& c : cases) {
        const std::string json = Json(c.d);
        EXPECT_NE(json.find(c.error), std::string::npos) << c.label << ": " << json;
        // A failure keeps the same members as a success, empty or null, so a consumer need not
        // test for their presence.
        EXPECT_NE(json.find(R"("has_info":false,"duration_ms":null,"streams":[],"subtitles":[],"chapters":[],)"
                            R"("tags":{},"capture":{},"attributes":{})"),
                  std::string::npos)
            << c.label;
    }
    // A search that may only match at position 0 is a test of how the text begins. Size and time
    // were never set and must be null, not 0.
    EXPECT_EQ(Json(notFound).rfind(R"({"schema":1,"path":"gone.mp4","size":null,"mtime":null,"code":0,)"
                                   R"("type":"not recognised","error":)",
                                   0),
              0u);
    EXPECT_NE(Json(missing).find(R"("missing_components":["AuxParse1","Mxpar"]})"), std::string::npos);
}

}  // namespace
