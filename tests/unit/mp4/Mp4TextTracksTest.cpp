// Subtitle tracks and chapters: the subtitle sample entries with their
// language and forced flag, chapter lists ("chpl") and the chapter text
// track a "chap" reference names, with the bounds on what is read.
#include <gtest/gtest.h>

#include "common/Harness.h"
#include "core/AttributeKeys.h"
#include "unit/mp4/Mp4TestSupport.h"

namespace zan {
namespace {

using namespace zan::test;

uint16_t Pack(const char (&code)[4]) {
    // Each letter becomes 1 to 26 in five bits: "fra" is 6, 18, 1, so 6 << 10 | 18 << 5 | 1 =
    // 0x1A41. The array reference of four chars lets only literals of three letters and their
    // terminator compile.
    return static_cast<uint16_t>(((code[0] - 0x60) << 10) | ((code[1] - 0x60) << 5) | (code[2] - 0x60));
}

// Track header, version 0, with its flags (bit 0: enabled) and track ID.
Bytes TkhdWithId(uint32_t flags, uint32_t trackId, uint16_t volume = 0, uint16_t width = 0, uint16_t height = 0) {
    // The 8 zero bytes are the two times, the 20 after the ID run from the reserved field over the
    // duration to the alternate group, and the 36 are the matrix. Width and height are 16.16 fixed
    // point, hence the shift by 16.
    return Box("tkhd", Cat(Be32(flags), Zeros(8), Be32(trackId), Zeros(20), Be16(volume), Zeros(2), Zeros(36),
                           Be32(uint32_t{width} << 16), Be32(uint32_t{height} << 16)));
}

Bytes MdhdWith(uint32_t timeScale, uint16_t language) {
    // The duration is ten seconds in any time scale, which agrees with the 10000 ms that Movie
    // puts in the movie header.
    return Box("mdhd", Cat(Be32(0), Be32(0), Be32(0), Be32(timeScale), Be32(timeScale * 10), Be16(language), Be16(0)));
}

Bytes Kind(const std::string& scheme, const std::string& value) {
    // Both strings need their zero byte, since it is all that separates the scheme from the value.
    return Box("kind", Cat(Be32(0), Text(scheme), Zeros(1), Text(value), Zeros(1)));
}

Bytes ChapRef(std::initializer_list<uint32_t> ids) {
    Bytes refs;
    for (uint32_t id : ids) Append(refs, Be32(id));
    return Box("tref", Box("chap", refs));
}

// A subtitle or text track with the given sample table children.
Bytes TextTrack(uint32_t trackId, const std::string& handler, const std::string& entryType, uint16_t language,
                const Bytes& stblMore = {}, const Bytes& trackMore = {}, const Bytes& mdiaMore = {}) {
    // Six reserved bytes and data reference index 1 are the start common to all sample entries.
    // The 8 zero bytes stand in for the fields of the particular format, which stay the same for
    // each entry type.
    const Bytes entry = Box(entryType, Cat(Zeros(6), Be16(1), Zeros(8)));
    const Bytes stbl = Box("stbl", Cat(Stsd(entry), stblMore));
    const Bytes minf = Box("minf", Cat(Box("nmhd", Zeros(4)), stbl));
    // mdiaMore lands between the media header and the handler, trackMore after the whole "mdia"
    // box. The parser therefore meets a track's "kind" box only after its sample entry.
    return Box("trak", Cat(TkhdWithId(1, trackId), Box("mdia", Cat(MdhdWith(1000, language), mdiaMore,
                                                                   Hdlr(handler, IsoName("Text")), minf)),
                           trackMore));
}

Bytes Video(uint32_t trackId, const Bytes& trackMore = {}) {
    // Unlike in TextTrack, trackMore comes before "mdia" here, so a chapter reference stands ahead
    // of the media it belongs to.
    return Box("trak", Cat(TkhdWithId(3, trackId, 0, 160, 120), trackMore,
                           Box("mdia", Cat(MdhdWith(25000, Pack("und")), Hdlr("vide", IsoName("Video")),
                                           Box("minf", Cat(Box("vmhd", Zeros(12)), Box("stbl", Stsd(Avc1Entry(160, 120)))))))));
}

Bytes Movie(const Bytes& tracks, const Bytes& more = {}) {
    return Cat(Ftyp("isom"), Box("moov", Cat(Mvhd(1000, 10000), tracks, more)));
}

// A missing key turns into an empty string, so a comparison with a codec name fails instead of
// reading an empty optional.
std::string SubtitleCodec(const LoadedMp4& p, uint32_t i) { return p.Text(ZAN_ITEM_KEY(KeySubtitleCodec, i)).value_or(""); }

TEST(Mp4Subtitles, EachSubtitleEntryIsListedUnderFfprobesName) {
    const std::pair<const char*, const char*> cases[] = {
        {"tx3g", "mov_text"}, {"text", "mov_text"}, {"wvtt", "webvtt"}, {"stpp", "ttml"}, {"c608", "eia_608"},
    };
    for (const auto& [entry, name] : cases) {
        const auto mp4 = LoadMp4(Movie(Cat(Video(1), TextTrack(2, "sbtl", entry, Pack("fra")))));
        ASSERT_TRUE(mp4.ok()) << entry;
        EXPECT_EQ(mp4->GetFormatCount(), 1u) << entry << ": a subtitle track has no stream record";
        EXPECT_EQ(mp4.U32(KeySubtitleCount), 1u) << entry;
        EXPECT_EQ(SubtitleCodec(mp4, 0), name) << entry;
        EXPECT_EQ(mp4.Text(ZAN_ITEM_KEY(KeySubtitleLanguage, 0)), "fra") << entry;
        EXPECT_EQ(mp4.U32(ZAN_ITEM_KEY(KeySubtitleForced, 0)), 0u) << entry;
    }
}

TEST(Mp4Subtitles, ForcedByTheRoleKindAndLanguageFromElng) {
    // The tracks have IDs 2 to 5, but the keys count subtitles from 0 in file order, so track 3 is
    // item 1 and track 5 is item 3. Track 5 says "und" in its media header, which leaves the
    // language to "elng".
    const Bytes tracks = Cat(Video(1), TextTrack(2, "sbtl", "tx3g", Pack("eng")),
                             TextTrack(3, "sbtl", "tx3g", Pack("ger"), {},
                                       Box("udta", Kind("urn:mpeg:dash:role:2011", "forced-subtitle"))),
                             // Another scheme's "forced-subtitle" is not the role.
                             TextTrack(4, "sbtl", "tx3g", Pack("ger"), {}, Box("udta", Kind("urn:other", "forced-subtitle"))),
                             TextTrack(5, "sbtl", "tx3g", Pack("und"), {}, {}, Box("elng", Cat(Be32(0), Text("pt-BR"), Zeros(1)))));
    const auto mp4 = LoadMp4(Movie(tracks));
    ASSERT_TRUE(mp4.ok());
    ASSERT_EQ(mp4.U32(KeySubtitleCount), 4u);
    EXPECT_EQ(mp4.U32(ZAN_ITEM_KEY(KeySubtitleForced, 0)), 0u);
    EXPECT_EQ(mp4.U32(ZAN_ITEM_KEY(KeySubtitleForced, 1)), 1u);
    EXPECT_EQ(mp4.U32(ZAN_ITEM_KEY(KeySubtitleForced, 2)), 0u);
    EXPECT_EQ(mp4.Text(ZAN_ITEM_KEY(KeySubtitleLanguage, 3)), "pt-BR");
}

TEST(Mp4Subtitles, ATextTrackWithAVideoHeaderIsStillNoVideoStream) {
    const Bytes entry = Box("tx3g", Zeros(16));
    // The picture size and the "vmhd" box both look like video. Only the handler "sbtl" and the
    // entry type say otherwise, and they have to decide.
    const Bytes text = Box("trak", Cat(TkhdWithId(1, 2, 0, 160, 40),
                                       Box("mdia", Cat(MdhdWith(1000, Pack("eng")), Hdlr("sbtl", IsoName("Text")),
                                                       Box("minf", Cat(Box("vmhd", Zeros(12)), Box("stbl", Stsd(entry))))))));
    const auto mp4 = LoadMp4(Movie(Cat(Video(1), text)));
    ASSERT_TRUE(mp4.ok());
    EXPECT_EQ(mp4->GetFormatCount(), 1u);
    EXPECT_EQ(SubtitleCodec(mp4, 0), "mov_text");
}

// "chpl": version 1 keeps 4 more bytes before the count; starts in 100 ns.
Bytes Chpl(const std::vector<std::pair<uint64_t, std::string>>& chapters, uint8_t count) {
    // The count is passed in separately from the chapters so that a test can declare more than the
    // box holds.
    Bytes p = Cat(Bytes{1, 0, 0, 0}, Be32(0), Bytes{count});
    // The title's length is a single byte, so titles must stay within 255 bytes.
    for (const auto& [start, title] : chapters) Append(p, Cat(Be64(start), Bytes{static_cast<uint8_t>(title.size())}, Text(title)));
    return Box("udta", Box("chpl", p));
}

std::optional<std::string> ChapterTitle(const LoadedMp4& p, uint32_t i) { return p.Text(ZAN_ITEM_KEY(KeyChapterTitle, i)); }

TEST(Mp4Chapters, FromTheChapterListOfTheUserData) {
    const auto mp4 = LoadMp4(Movie(Video(1), Chpl({{0, "Intro"}, {15'000'000, "Main"}}, 2)));
    ASSERT_TRUE(mp4.ok());
    ASSERT_EQ(mp4.U32(KeyChapterCount), 2u);
    // 15,000,000 units of 100 ns are 1.5 seconds, and the key holds milliseconds.
    EXPECT_EQ(mp4.U32(ZAN_ITEM_KEY(KeyChapterStart, 1)), 1500u);
    EXPECT_EQ(ChapterTitle(mp4, 0), "Intro");
    EXPECT_EQ(ChapterTitle(mp4, 1), "Main");
}

TEST(Mp4Chapters, AListCutShortKeepsTheChaptersItHolds) {
    // The box declares 200 chapters and ends after two. Reading has to stop at the end of the box
    // and keep what it found.
    const auto mp4 = LoadMp4(Movie(Video(1), Chpl({{0, "One"}, {10'000'000, "Two"}}, 200)));
    ASSERT_TRUE(mp4.ok());
    EXPECT_EQ(mp4.U32(KeyChapterCount), 2u);
}

// A movie whose video track names text track 2 as its chapters; the
// samples (16-bit length and text) follow in "mdat".
struct ChapterMovie {
    Bytes file;
};
ChapterMovie WithChapterTrack(const std::vector<Bytes>& samples, const std::vector<std::pair<uint32_t, uint32_t>>& times,
                              uint32_t declaredCount = 0, const Bytes& moreMoov = {}, const std::string& handler = "text",
                              const std::string& entry = "text") {
    // The chunk offset depends on the size of everything before "mdat", so the movie is built
    // twice: once with 0 to measure it, then with the real start. This works because the offset is
    // a fixed 32-bit field, so its value does not change the size.
    auto build = [&](uint32_t mdatStart) {
        Bytes sizes;
        for (const Bytes& s : samples) Append(sizes, Be32(static_cast<uint32_t>(s.size())));
        // A declared count goes into "stsc" and "stsz", while the list of sizes still has entries
        // only for the real samples.
        const uint32_t count = declaredCount != 0 ? declaredCount : static_cast<uint32_t>(samples.size());
        // All samples lie in one chunk: "stsc" has a single run from chunk 1 and "stco" a single
        // offset. The 8 added to that offset skips the size and type of "mdat", so it points at
        // the first sample.
        const Bytes stbl = Cat(Stts(times), Box("stsc", Cat(Be32(0), Be32(1), Be32(1), Be32(count), Be32(1))),
                               Box("stsz", Cat(Be32(0), Be32(0), Be32(count), sizes)),
                               Box("stco", Cat(Be32(0), Be32(1), Be32(mdatStart + 8))));
        return Movie(Cat(Video(1, ChapRef({2})), TextTrack(2, handler, entry, Pack("eng"), stbl)), moreMoov);
    };
    Bytes media;
    for (const Bytes& s : samples) Append(media, s);
    const uint32_t mdatStart = static_cast<uint32_t>(build(0).size());
    return {Cat(build(mdatStart), Box("mdat", media))};
}

Bytes TextSample(const Bytes& text) { return Cat(Be16(static_cast<uint32_t>(text.size())), text); }

TEST(Mp4Chapters, FromTheTextTrackOfTheChapReference) {
    // The byte order mark FE FF is what tells this sample from the UTF-8 ones. The title must come
    // back as UTF-8, with 00 FC turned into C3 BC.
    const Bytes utf16 = {0xFE, 0xFF, 0x00, 'Z', 0x00, 0xFC, 0x00, 'g'};  // "Züg"
    // Each pair is a number of samples and their duration. At time scale 1000 two samples of 1500
    // put the starts at 0, 1500 and 3000 ms; the last duration, 2500, moves no start.
    const ChapterMovie m = WithChapterTrack({TextSample(Text("Start")), TextSample(Text("Caf\xC3\xA9")), TextSample(utf16)},
                                            {{2, 1500}, {1, 2500}});
    const auto mp4 = LoadMp4(m.file);
    ASSERT_TRUE(mp4.ok());
    ASSERT_EQ(mp4.U32(KeyChapterCount), 3u);
    EXPECT_EQ(mp4.U32(ZAN_ITEM_KEY(KeyChapterStart, 0)), 0u);
    EXPECT_EQ(mp4.U32(ZAN_ITEM_KEY(KeyChapterStart, 1)), 1500u);
    EXPECT_EQ(mp4.U32(ZAN_ITEM_KEY(KeyChapterStart, 2)), 3000u);
    EXPECT_EQ(ChapterTitle(mp4, 0), "Start");
    EXPECT_EQ(ChapterTitle(mp4, 1), "Caf\xC3\xA9");
    EXPECT_EQ(ChapterTitle(mp4, 2), "Z\xC3\xBCg");
    // The chapter track is not a subtitle track.
    EXPECT_EQ(mp4.U32(KeySubtitleCount), std::nullopt);
}

TEST(Mp4Chapters, ASubtitleTrackTheReferenceNamesGivesTheChapters) {
    const ChapterMovie m = WithChapterTrack({TextSample(Text("One")), TextSample(Text("Two"))}, {{2, 500}}, 0, {}, "sbtl", "tx3g");
    const auto mp4 = LoadMp4(m.file);
    ASSERT_TRUE(mp4.ok());
    EXPECT_EQ(mp4.U32(KeyChapterCount), 2u);
    EXPECT_EQ(ChapterTitle(mp4, 1), "Two");
    // The same handler and entry type are listed as a subtitle when no "chap" reference names the
    // track. Here the key must be missing, not 0.
    EXPECT_EQ(mp4.U32(KeySubtitleCount), std::nullopt);
}

TEST(Mp4Chapters, AChapterListWinsOverTheChapterTrack) {
    // Both sources hold exactly one chapter, so the count cannot show which was used; only the
    // title can.
    const ChapterMovie m = WithChapterTrack({TextSample(Text("From the track"))}, {{1, 1000}}, 0,
                                            Chpl({{0, "From the list"}}, 1));
    const auto mp4 = LoadMp4(m.file);
    ASSERT_TRUE(mp4.ok());
    EXPECT_EQ(mp4.U32(KeyChapterCount), 1u);
    EXPECT_EQ(ChapterTitle(mp4, 0), "From the list");
}

// Millions of chapter samples declared (and stored): at most 256 are
// listed, and reading them stays inside the one chunk they share.
TEST(Mp4Chapters, AMillionChaptersAreCutTo256InAFewReads) {
    // 300 real samples are more than the 256 allowed, so it is the limit that ends the list and
    // not a lack of data.
    std::vector<Bytes> samples(300, TextSample(Text("x")));
    // One run gives all 2,000,000 samples a duration of 10, so the last chapter listed, index 255,
    // starts at 255 * 10 = 2550 ms.
    const ChapterMovie m = WithChapterTrack(samples, {{2'000'000, 10}}, 2'000'000);
    // The movie is loaded from a written file because the test also counts the system reads.
    const auto loaded = zantest::LoadWritten<Mp4Parser>(m.file, "chapters.mp4");
    ASSERT_TRUE(loaded.ok());
    EXPECT_EQ(loaded.U32(KeyChapterCount), 256u);
    EXPECT_EQ(loaded.U32(ZAN_ITEM_KEY(KeyChapterStart, 255)), 2550u);
    // One read for each title would take 256, so this bound holds only if the samples are fetched
    // together.
    EXPECT_LE(loaded.SystemReads(), 4u);
}

// The only "stsc" run starts at chunk 2 while "stco" lists one chunk, so no run covers the sample.
// The offset 0xFFFFFFF0 also lies far beyond the end of this small file.
TEST(Mp4Chapters, ASampleTableThatDoesNotAddUpGivesNoChapters) {
    // The sample-to-chunk table starts past the first chunk.
    Bytes stbl = Cat(Stts({{1, 10}}), Box("stsc", Cat(Be32(0), Be32(1), Be32(2), Be32(1), Be32(1))),
                     Box("stsz", Cat(Be32(0), Be32(4), Be32(1))), Box("stco", Cat(Be32(0), Be32(1), Be32(0xFFFFFFF0))));
    const auto mp4 = LoadMp4(Movie(Cat(Video(1, ChapRef({2})), TextTrack(2, "text", "text", Pack("eng"), stbl))));
    // Broken chapter tables cost only the chapters, and the movie itself still loads.
    ASSERT_TRUE(mp4.ok());
    EXPECT_EQ(mp4.U32(KeyChapterCount), std::nullopt);
}

}  // namespace
}  // namespace zan
