// The tag readers the audio families beyond the original table share:
// APEv2 and ID3v1 at the end of a file, ID3v2 frames (text, comment,
// pictures, unsynchronisation, v2.2 names), Vorbis comments, the choice of
// one cover, and the caps that hostile counts and sizes meet.
#include <gtest/gtest.h>

#include "common/Harness.h"
#include "core/AttributeKeys.h"
#include "formats/ApeTag.h"
#include "formats/Id3v2Frames.h"
#include "formats/VorbisComment.h"
#include "io/MemorySource.h"
#include "parsers/tags/TagReaders.h"
#include "unit/tags/TagTestSupport.h"

namespace zan {
namespace {

using zantest::Bytes;

// A missing attribute comes back as nullopt, so comparing it with expected text fails the
// expectation instead of reading an absent value.
std::optional<std::string> Text(AttributeStore& s, uint32_t key) {
    const auto t = zantest::AttrString(s, key);
    return t ? std::optional<std::string>(zantest::Utf8(*t)) : std::nullopt;
}

// The attributes found at the end of a file, with the offset ReadTrailingTags returned: where the
// tags begin, or the file size when there are none.
struct TailRun {
    AttributeStore store;
    uint64_t tagsStart = 0;
};

// Runs ReadTrailingTags over the bytes in memory. The source and handle end with this call; the
// store is handed back in the result.
TailRun ReadTail(const Bytes& file) {
    TailRun run;
    MemorySource memory(file.vec());
    SourceHandle handle(&memory);
    TagWriter tags(run.store);
    run.tagsStart = ReadTrailingTags(ByteView(handle), tags);
    return run;
}

// Builds the 128 bytes of an ID3v1 tag: 3 marker, 30 title, 30 artist (9 of text, 21 zeros), 30
// empty album, 4 year, 30 empty comment, 1 genre. The title must not exceed 30 bytes, or the
// unsigned padding count wraps.
Bytes Id3v1(std::string_view title, uint8_t genre) {
    Bytes b;
    b.Text("TAG").Text(title).Zeros(30 - title.size()).Text("V1 Artist").Zeros(21).Zeros(30).Text("1999").Zeros(30).U8(genre);
    return b;
}

TEST(TrailingTags, ApeFirstThenId3v1FillsTheRest) {
    const Bytes ape = zantest::ApeTagBytes({zantest::ApeText("Title", "Ape Title"), zantest::ApeText("ALBUM", "Ape Album"),
                                            zantest::ApeText("Year", "2021-02-03")});
    // ID3v1 takes the last 128 bytes, so the APE footer has to be looked for in front of it. Title
    // and year stand in both tags and the APE values win; artist and genre come from ID3v1, whose
    // genre 17 reads as Rock.
    const Bytes file = Bytes().Fill(100, 0x55).Append(ape).Append(Id3v1("V1 Title", 17));
    TailRun run = ReadTail(file);
    EXPECT_EQ(run.tagsStart, 100u) << "the APE header counts";
    EXPECT_EQ(Text(run.store, KeyTitle), "Ape Title");
    EXPECT_EQ(Text(run.store, KeyAlbum), "Ape Album");
    EXPECT_EQ(Text(run.store, KeyYear), "2021");
    EXPECT_EQ(Text(run.store, KeyArtist), "V1 Artist");
    EXPECT_EQ(Text(run.store, KeyGenre), "Rock");
}

// The facts of the keys from 300 on, from the names APEv2 and Vorbis
// comments give them.
TEST(TrailingTags, MusicLibraryFacts) {
    // The two ways to give a total are both here: "4/11" holds number and total in one item, while
    // the disc total has an item of its own. The one Comment item must fill both the comment and
    // the description.
    const Bytes ape = zantest::ApeTagBytes({zantest::ApeText("Track", "4/11"), zantest::ApeText("Disc", "2"),
                                            zantest::ApeText("DISCTOTAL", "3"), zantest::ApeText("Album Artist", "Many"),
                                            zantest::ApeText("Composer", "Bach"), zantest::ApeText("Comment", "Nice"),
                                            zantest::ApeText("Compilation", "1"), zantest::ApeText("Encoder", "enc 1.0")});
    TailRun run = ReadTail(Bytes().Fill(4, 0).Append(ape));
    EXPECT_EQ(zantest::AttrU32(run.store, KeyTrackNumber), 4u);
    EXPECT_EQ(zantest::AttrU32(run.store, KeyTrackTotal), 11u);
    EXPECT_EQ(zantest::AttrU32(run.store, KeyDiscNumber), 2u);
    EXPECT_EQ(zantest::AttrU32(run.store, KeyDiscTotal), 3u);
    EXPECT_EQ(Text(run.store, KeyAlbumArtist), "Many");
    EXPECT_EQ(Text(run.store, KeyComposer), "Bach");
    EXPECT_EQ(Text(run.store, KeyComment), "Nice");
    EXPECT_EQ(Text(run.store, KeyDescription), "Nice");
    EXPECT_EQ(Text(run.store, KeyEncoder), "enc 1.0");
    EXPECT_EQ(zantest::AttrU32(run.store, KeyCompilation), 1u);
}

// An ID3v1.1 track number fills the track when the APE tag has none.
TEST(TrailingTags, Id3v11TrackNumber) {
    Bytes v1 = Id3v1("V1 Title", 17);
    std::vector<uint8_t> bytes = v1.vec();
    // The comment field covers bytes 97 to 126 of the tag. In ID3v1.1 a zero at 125 marks byte 126
    // as the track number; byte 127 stays the genre.
    bytes[125] = 0;
    bytes[126] = 9;
    TailRun run = ReadTail(Bytes().Fill(100, 0x55).Append(bytes));
    EXPECT_EQ(zantest::AttrU32(run.store, KeyTrackNumber), 9u);
    const Bytes ape = zantest::ApeTagBytes({zantest::ApeText("Track", "4")});
    TailRun both = ReadTail(Bytes().Fill(100, 0x55).Append(ape).Append(bytes));
    EXPECT_EQ(zantest::AttrU32(both.store, KeyTrackNumber), 4u);
}

TEST(TrailingTags, FooterOnlyTagAndNoTag) {
    // The size in the footer counts the items and the footer but no header, so the start of a tag
    // without a header is found from the size alone: here right after the 10 filler bytes.
    const Bytes ape = zantest::ApeTagBytes({zantest::ApeText("Artist", "Solo")}, /*withHeader=*/false);
    TailRun tagged = ReadTail(Bytes().Fill(10, 1).Append(ape));
    EXPECT_EQ(tagged.tagsStart, 10u);
    EXPECT_EQ(Text(tagged.store, KeyArtist), "Solo");
    TailRun plain = ReadTail(Bytes().Fill(300, 1));
    EXPECT_EQ(plain.tagsStart, 300u);
    EXPECT_FALSE(zantest::HasAttr(plain.store, KeyTitle));
    // Eight bytes hold the marker but not a whole 32-byte footer, so they count as content and the
    // start is the file size.
    TailRun tiny = ReadTail(Bytes().Text("APETAGEX"));
    EXPECT_EQ(tiny.tagsStart, 8u);
}

TEST(TrailingTags, CoverItemKeepsTheFrontCover) {
    const auto back = zantest::PictureBytes(1), front = zantest::PictureBytes(9);
    // A cover item's value is a file name, a NUL, then the image. The blob expected below is the
    // image alone.
    auto cover = [](std::string key, const std::vector<uint8_t>& data) {
        Bytes v = Bytes().Text("cover.png").U8(0).Append(data);
        return zantest::ApeItemSpec{std::move(key), v.vec(), true};
    };
    // The back cover comes first, so a reader that kept the first picture it met would fail.
    // Picture type 3 is the front cover.
    TailRun run = ReadTail(Bytes().Fill(8, 0).Append(zantest::ApeTagBytes({cover("Cover Art (Back)", back),
                                                                              cover("Cover Art (Front)", front)})));
    EXPECT_EQ(zantest::AttrBlob(run.store, KeyPicture), front);
    EXPECT_EQ(zantest::AttrU32(run.store, KeyPictureValue), 3u);
}

// Sizes and counts that the bytes cannot hold are cut to them.
TEST(TrailingTags, HostileSizesAndCounts) {
    // The file is 96 bytes: 64 of filler and a 32-byte footer. Sizes 0 and 31 are smaller than the
    // footer itself, and the others exceed the file. An unsigned subtraction that wrapped would
    // put the start past the end.
    for (uint32_t size : {0u, 31u, 0xFFFFFFFFu, 0x7FFFFFFFu, 1000u}) {
        for (uint32_t count : {0u, 1u, 0xFFFFFFFFu}) {
            Bytes file = Bytes().Fill(64, 0).Text("APETAGEX").LE32(2000).LE32(size).LE32(count).LE32(0).Zeros(8);
            TailRun run = ReadTail(file);
            EXPECT_LE(run.tagsStart, file.size());
        }
    }
    // The first item's length reads as 0xFFFFFFFF, far more than the 64 bytes given, so no item
    // results whatever the count says.
    EXPECT_TRUE(ParseApeItems(std::vector<uint8_t>(64, 0xFF), 0xFFFFFFFFu).empty());
}

TEST(VorbisComments, FieldsVendorAndCaps) {
    const Bytes block = zantest::VorbisCommentBlock("vendor x", {"TITLE=Song", "artist=Band", "noequals", "=empty",
                                                                 "TRACKNUMBER=4/10"});
    const auto parsed = ParseVorbisComments(block.vec());
    ASSERT_TRUE(parsed);
    EXPECT_EQ(parsed->vendor, "vendor x");
    // Five entries go in and three remain: "noequals" has no separator and "=empty" has no name.
    ASSERT_EQ(parsed->fields.size(), 3u);
    EXPECT_EQ(parsed->fields[1].name, "artist");
    // A count of 2^32 - 1 with no bytes behind it reserves nothing.
    const Bytes hostile = Bytes().LE32(0).LE32(0xFFFFFFFFu);
    ASSERT_TRUE(ParseVorbisComments(hostile.vec()));
    EXPECT_TRUE(ParseVorbisComments(hostile.vec())->fields.empty());
    // A vendor length that runs past the block fails the whole parse, unlike the unbacked field
    // count above, which just gives an empty list.
    EXPECT_FALSE(ParseVorbisComments(Bytes().LE32(0xFFFFFFF0u).vec()));
}

// The attributes read from an ID3v2 tag, with the length ReadId3v2Tag returned for it, 10-byte
// header included.
struct Id3Run {
    AttributeStore store;
    uint64_t size = 0;
};

Id3Run ReadTag(const Bytes& tag) {
    Id3Run run;
    MemorySource memory(tag.vec());
    SourceHandle handle(&memory);
    TagWriter tags(run.store);
    run.size = ReadId3v2Tag(ByteView(handle), tags);
    return run;
}

TEST(Id3v2Tag, TextCommentAndFrontCover) {
    const auto back = zantest::PictureBytes(2), front = zantest::PictureBytes(5);
    // Genre "(17)" is a reference to the numbered list and must come out as its name. Of the
    // comment frame, the language "eng" and the label "desc" are left out and just the text is
    // kept. The back cover (type 4) again precedes the front one (type 3).
    const Bytes frames = Bytes()
                             .Append(zantest::Id3v23Frame("TIT2", zantest::Id3Latin1("Tag Title")))
                             .Append(zantest::Id3v23Frame("TCON", zantest::Id3Latin1("(17)")))
                             .Append(zantest::Id3v23Frame("TYER", zantest::Id3Latin1("2004")))
                             .Append(zantest::Id3v23Frame("COMM", Bytes().U8(0).Text("eng").Text("desc").U8(0).Text("Said")))
                             .Append(zantest::Id3v23Frame("APIC", zantest::Id3Apic(4, back)))
                             .Append(zantest::Id3v23Frame("APIC", zantest::Id3Apic(3, front)));
    // The 20 bytes of padding are part of the size in the tag header, so the returned length has
    // to cover them too.
    const Bytes tag = zantest::Id3v23Tag(frames, 20);
    Id3Run run = ReadTag(tag);
    EXPECT_EQ(run.size, tag.size());
    EXPECT_EQ(Text(run.store, KeyTitle), "Tag Title");
    EXPECT_EQ(Text(run.store, KeyGenre), "Rock");
    EXPECT_EQ(Text(run.store, KeyYear), "2004");
    EXPECT_EQ(Text(run.store, KeyDescription), "Said");
    EXPECT_EQ(zantest::AttrBlob(run.store, KeyPicture), front);
    EXPECT_EQ(zantest::AttrU32(run.store, KeyPictureValue), 3u);
}

TEST(Id3v2Tag, Version22NamesAndUnsynchronisation) {
    // v2.2: three-letter ids and sizes; the tag is unsynchronised (FF 00).
    Bytes frames;
    // The frame states 5 bytes: encoding, A, FF, B, C. Six are stored, since a zero is stuffed
    // after FF. The zero therefore has to be removed before frames are split by size, or the last
    // letter is lost.
    frames.Text("TT2").BE24(5).U8(0).Text("A").U8(0xFF).U8(0x00).Text("BC");
    Bytes tag;
    // Flag 0x80 marks the whole tag as unsynchronised. The tag size counts the stored bytes,
    // stuffed zero included: 3 + 3 + 6 = 12.
    tag.Text("ID3").U8(2).U8(0).U8(0x80).Syncsafe(static_cast<uint32_t>(frames.size())).Append(frames);
    Id3Run run = ReadTag(tag);
    const auto title = zantest::AttrString(run.store, KeyTitle);
    ASSERT_TRUE(title);
    EXPECT_EQ(title->size(), 4u) << "the stuffed zero is dropped";
}

TEST(Id3v2Tag, FramesPastTheBodyAndHugeSizes) {
    // The frame claims almost 4 GiB with one byte behind it. It is dropped, not shortened to what
    // is there, so no title appears.
    const Bytes lying = Bytes().Text("TIT2").BE32(0xFFFFFFF0u).BE16(0).Text("x");
    Id3Run run = ReadTag(zantest::Id3v23Tag(lying));
    EXPECT_FALSE(zantest::HasAttr(run.store, KeyTitle));
    // A tag that claims 256 MB over a 20-byte file: read as far as it goes.
    Bytes big;
    big.Text("ID3").U8(3).U8(0).U8(0).Syncsafe(0x0FFFFFFF).Append(zantest::Id3v23Frame("TIT2", zantest::Id3Latin1("Hi")));
    // 0x0FFFFFFF is the largest size four 7-bit bytes can hold. The returned length is the one the
    // header claims, not cut to the file, so a caller that skips the tag by it can land past the
    // end.
    EXPECT_EQ(ReadTag(big).size, 10u + 0x0FFFFFFFu);
    // A body of nothing but FF bytes, read as version 4 with the unsynchronisation flag set, must
    // still keep the frame list within its cap.
    std::vector<uint8_t> body(5000, 0xFF);
    EXPECT_LE(Id3v2FramesOf(4, 0x80, body).size(), kMaxId3v2Frames);
}

}  // namespace
}  // namespace zan
