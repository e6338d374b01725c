// Version 2 of the engine's contract: the languages of the program map's
// descriptors, subtitle and teletext streams, and the facts of video
// headers, through MXPAR_GetStreamFacts and the subtitle stream type; and
// the parser over an engine that has them, has only part of them, or has
// none (the first version).
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>

#include "EngineInput.h"
#include "MpegEngine.h"
#include "MxparApi.h"
#include "common/Harness.h"
#include "common/Paths.h"
#include "common/Readers.h"
#include "core/AttributeKeys.h"
#include "parsers/mpegstream/MpegStreamParser.h"
#include "unit/mpegstream/MpegTestStreams.h"

namespace {

using namespace zan;
using namespace zantest::mpeg;
using zantest::Bytes;

Bytes Iso639(const char* code) { return Bytes().U8(0x0A).U8(4).Text(code).U8(0); }
Bytes Subtitling(const char* code, uint8_t type) { return Bytes().U8(0x59).U8(8).Text(code).U8(type).BE16(1).BE16(1); }
Bytes Teletext(const char* code, uint8_t type) {
    return Bytes().U8(0x56).U8(5).Text(code).U8(static_cast<uint8_t>(type << 3 | 1)).U8(0x00);
}

Bytes Mp2Frames(int n) {
    Bytes b;
    for (int i = 0; i < n; ++i) b.BE32(0xFFFD44C0).Zeros(188);
    return b;
}

// MP2 audio in English and French, DVB subtitles in German, teletext in
// Finnish, PGS graphics (no language), a data stream the engine ignores.
Bytes TsWithLanguages() {
    Bytes ts;
    ts.Append(Pat({{1, 0x1000}}));
    ts.Append(Pmt(0x1000, 1, 0x101,
                  {{0x03, 0x101, Iso639("eng")},
                   {0x03, 0x102, Iso639("fre")},
                   {0x06, 0x103, Subtitling("ger", 0x10)},
                   {0x06, 0x104, Teletext("fin", 2)},
                   {0x90, 0x105, {}},
                   {0x06, 0x106, Bytes().U8(0x52).U8(1).U8(7)}}));
    ts.Append(TsPes(0x101, Pes(0xC0, Mp2Frames(2), true, 90000), true, 90000));
    ts.Append(TsPes(0x102, Pes(0xC0, Mp2Frames(2), true, 90000)));
    return ts;
}

struct Engine {
    std::unique_ptr<mxpar::MpegEngine> engine;
    mxpar::EngineFunctions f = mxpar::LinkedEngineFunctions();
    MXPAR_StreamFacts Facts(uint32_t type, int32_t stream, int32_t* result = nullptr) const {
        MXPAR_StreamFacts facts{};
        facts.size = MXPAR_STREAM_FACTS_SIZE_3;
        const int32_t r = f.getStreamFacts(engine.get(), type, &facts, 0, stream);
        if (result != nullptr) *result = r;
        return facts;
    }
};

Engine Open(const Bytes& file) {
    mxpar::MemoryInput input(file.data(), file.size());
    return Engine{mxpar::MpegEngine::Open(input)};
}

TEST(EngineFacts, LanguagesAndSubtitleStreamsOfTheProgramMap) {
    const Engine e = Open(TsWithLanguages());
    ASSERT_NE(e.engine, nullptr);
    int32_t audio = 0, subtitles = 0;
    EXPECT_EQ(e.f.getStreamCounts(e.engine.get(), MXPAR_STREAM_AUDIO, &audio, 0), 0);
    EXPECT_EQ(e.f.getStreamCounts(e.engine.get(), MXPAR_STREAM_SUBTITLE, &subtitles, 0), 0);
    EXPECT_EQ(audio, 2);
    ASSERT_EQ(subtitles, 3);
    EXPECT_STREQ(e.Facts(MXPAR_STREAM_AUDIO, 0).language, "eng");
    EXPECT_STREQ(e.Facts(MXPAR_STREAM_AUDIO, 1).language, "fre");
    const MXPAR_StreamFacts dvb = e.Facts(MXPAR_STREAM_SUBTITLE, 0);
    EXPECT_EQ(dvb.subtitleCodec, uint32_t{MXPAR_SUBTITLE_DVB});
    EXPECT_STREQ(dvb.language, "ger");
    EXPECT_EQ(dvb.subtitleType, 0x10u);
    const MXPAR_StreamFacts teletext = e.Facts(MXPAR_STREAM_SUBTITLE, 1);
    EXPECT_EQ(teletext.subtitleCodec, uint32_t{MXPAR_SUBTITLE_TELETEXT});
    EXPECT_STREQ(teletext.language, "fin");
    EXPECT_EQ(teletext.subtitleType, 2u);
    const MXPAR_StreamFacts pgs = e.Facts(MXPAR_STREAM_SUBTITLE, 2);
    EXPECT_EQ(pgs.subtitleCodec, uint32_t{MXPAR_SUBTITLE_PGS});
    EXPECT_STREQ(pgs.language, "");
    // Audio has no colour; every unknown value is written as such.
    const MXPAR_StreamFacts a = e.Facts(MXPAR_STREAM_AUDIO, 0);
    EXPECT_EQ(a.colourPrimaries, 2u);
    EXPECT_EQ(a.fullRange, -1);
    // The MPEG audio frame header, as the stream starts.
    EXPECT_EQ(a.mpegAudioHeader, 0xFFFD44C0u);
    EXPECT_EQ(e.Facts(MXPAR_STREAM_VIDEO, 0).mpegAudioHeader, 0u);
}

TEST(EngineFacts, AStructureOfAnEarlierSizeIsFilledAsFarAsItGoes) {
    const Engine e = Open(TsWithLanguages());
    ASSERT_NE(e.engine, nullptr);
    struct Short {
        uint32_t size;
        char language[8];
        uint32_t guard;
    } shorter{};
    shorter.size = 12;
    shorter.guard = 0xA5A5A5A5;
    EXPECT_EQ(e.f.getStreamFacts(e.engine.get(), MXPAR_STREAM_AUDIO, reinterpret_cast<MXPAR_StreamFacts*>(&shorter), 0, 1), 0);
    EXPECT_EQ(shorter.size, 12u);
    EXPECT_STREQ(shorter.language, "fre");
    EXPECT_EQ(shorter.guard, 0xA5A5A5A5u);
    // No room even for the size; a stream that is not there.
    uint32_t tiny = 2;
    EXPECT_EQ(e.f.getStreamFacts(e.engine.get(), MXPAR_STREAM_AUDIO, reinterpret_cast<MXPAR_StreamFacts*>(&tiny), 0, 0), -1);
    EXPECT_EQ(tiny, 2u);
    int32_t result = 0;
    e.Facts(MXPAR_STREAM_SUBTITLE, 3, &result);
    EXPECT_EQ(result, -1);
    EXPECT_EQ(e.f.getStreamFacts(nullptr, MXPAR_STREAM_VIDEO, nullptr, 0, 0), -1);
}

TEST(EngineFacts, ALanguageThatIsNoCodeIsNotHandedBack) {
    Bytes ts;
    ts.Append(Pat({{1, 0x1000}}));
    ts.Append(Pmt(0x1000, 1, 0x101, {{0x03, 0x101, Bytes().U8(0x0A).U8(4).Text("e1").U8(1).U8(0)}}));
    ts.Append(TsPes(0x101, Pes(0xC0, Mp2Frames(2), true, 90000), true, 90000));
    const Engine e = Open(ts);
    ASSERT_NE(e.engine, nullptr);
    EXPECT_STREQ(e.Facts(MXPAR_STREAM_AUDIO, 0).language, "");
}

// The parser, over the engine compiled in, and over the same engine
// without the second version's function.
zantest::Loaded<MpegStreamParser> LoadParser(const zantest::TempDir& dir, const Bytes& ts, const mxpar::EngineFunctions* f) {
    const auto path = dir.Write("two_languages.ts", ts);
    const std::u16string name = path.u16string();
    zantest::Loaded<MpegStreamParser> parser;
    parser.Adopt(std::make_unique<MpegStreamParser>(name.c_str(), f));
    EXPECT_EQ(parser.result, 0u);
    return parser;
}

TEST(MpegStreamFacts, TheParserListsLanguagesAndSubtitles) {
    zantest::TempDir dir;
    const mxpar::EngineFunctions f = mxpar::LinkedEngineFunctions();
    const auto parser = LoadParser(dir, TsWithLanguages(), &f);
    EXPECT_EQ(parser.Text16(ZAN_ITEM_KEY(KeyLanguage, 0)), u"eng");
    EXPECT_EQ(parser.Text16(ZAN_ITEM_KEY(KeyLanguage, 1)), u"fre");
    EXPECT_EQ(parser.U32(KeySubtitleCount), 3u);
    EXPECT_EQ(parser.Text16(ZAN_ITEM_KEY(KeySubtitleCodec, 0)), u"dvb_subtitle");
    EXPECT_EQ(parser.Text16(ZAN_ITEM_KEY(KeySubtitleLanguage, 0)), u"ger");
    EXPECT_EQ(parser.Text16(ZAN_ITEM_KEY(KeySubtitleCodec, 1)), u"dvb_teletext");
    EXPECT_EQ(parser.Text16(ZAN_ITEM_KEY(KeySubtitleLanguage, 1)), u"fin");
    EXPECT_EQ(parser.Text16(ZAN_ITEM_KEY(KeySubtitleCodec, 2)), u"hdmv_pgs_subtitle");
    EXPECT_EQ(parser.Text16(ZAN_ITEM_KEY(KeySubtitleLanguage, 2)), std::nullopt);
}

// MPEG audio is named by version and layer from the engine's frame header
// (these frames: MPEG-1 Layer II); an engine that does not hand the header
// back (a structure of the second version's size) leaves the name of the
// stream's subtype.
TEST(MpegStreamFacts, MpegAudioIsNamedByItsLayer) {
    zantest::TempDir dir;
    const mxpar::EngineFunctions f = mxpar::LinkedEngineFunctions();
    const auto named = LoadParser(dir, TsWithLanguages(), &f);
    ASSERT_EQ(named->GetFormatCount(), 2u);
    EXPECT_EQ(named.CodecName(0), "MPEG-1 layer 2");

    mxpar::EngineFunctions second = f;
    second.getStreamFacts = [](MxparHandle handle, uint32_t type, MXPAR_StreamFacts* facts, int32_t program,
                               int32_t stream) {
        facts->size = std::min<uint32_t>(facts->size, MXPAR_STREAM_FACTS_SIZE_2);
        return mxpar::LinkedEngineFunctions().getStreamFacts(handle, type, facts, program, stream);
    };
    const auto unnamed = LoadParser(dir, TsWithLanguages(), &second);
    ASSERT_EQ(unnamed->GetFormatCount(), 2u);
    EXPECT_EQ(unnamed.CodecName(0), "MPEG-1");
    EXPECT_EQ(unnamed.Text16(ZAN_ITEM_KEY(KeyLanguage, 0)), u"eng");
}

TEST(MpegStreamFacts, AnEngineOfTheFirstVersionGivesTheStreamsWithoutFacts) {
    zantest::TempDir dir;
    mxpar::EngineFunctions f = mxpar::LinkedEngineFunctions();
    f.getStreamFacts = nullptr;
    const auto parser = LoadParser(dir, TsWithLanguages(), &f);
    EXPECT_EQ(parser->GetFormatCount(), 2u);
    EXPECT_EQ(parser.Text16(ZAN_ITEM_KEY(KeyLanguage, 0)), std::nullopt);
    EXPECT_EQ(parser.U32(KeySubtitleCount), std::nullopt);
}

}  // namespace
