/*
 * Checks how ID3 tags, both the v2 frame form and the fixed 128-byte v1 form, turn into title,
 * artist, album, genre and related attributes. Inputs are mostly built byte by byte in memory, so
 * each case controls the exact version, flags and sizes, and one test at the end reads a real MP3.
 * For v2 the order is fixed: the header is parsed first, because its version, flags and body size
 * steer the frame walk that fills an AttributeStore. Results are then read back from that store,
 * where a missing key and an empty string count as different outcomes.
 */
#include <gtest/gtest.h>

#include <tuple>

#include "common/Harness.h"
#include "unit/audio/AudioTestSupport.h"
#include "core/AttributeKeys.h"
#include "parsers/audio/Id3Tags.h"

namespace zan::audiotest {
namespace {

struct TextCase {
    const char* name;
    uint32_t key;
    ByteVec body;
    // nullopt means the body yields no value and the store stays without the key; an empty string
    // is a real value that is stored.
    std::optional<std::u16string> expected;
};

class Id3Text : public ::testing::TestWithParam<TextCase> {};

// Checks the pure decoder and the storing wrapper on the same input, so the two cannot drift
// apart. The second check looks only at presence: a failed decode must not leave an empty entry
// under the key.
TEST_P(Id3Text, Decodes) {
    const TextCase& c = GetParam();
    EXPECT_EQ(DecodeId3TextValue(c.key, c.body), c.expected);
    AttributeStore store;
    DecodeId3Text(store, c.key, c.body);
    EXPECT_EQ(store.FindValue(c.key) != nullptr, c.expected.has_value());
}

// Builds a text body as encoding byte, byte order mark, UTF-16 units and, on request, a terminator
// with junk behind it. With terminator false the text runs to the end of the body, so the decoder
// has to stop at the body's size.
ByteVec Utf16Body(uint8_t encoding, bool bigEndian, std::u16string_view text, bool terminator = true) {
    Bytes b;
    b.U8(encoding);
    if (bigEndian) b.U8(0xFE).U8(0xFF); else b.U8(0xFF).U8(0xFE);
    for (char16_t u : text) {
        // Little-endian puts the low byte first: U+00C6 becomes C6 00, where the big-endian branch
        // gives 00 C6.
        if (bigEndian) b.BE16(u); else b.U8(u & 0xFF).U8(u >> 8);
    }
    // Two zero bytes are the same in either byte order, so one call serves both. The text after
    // them must not show up in the decoded value.
    if (terminator) b.BE16(0).Text("after");
    return b;
}

// Literals with zero bytes inside pass an explicit length, since a plain C string would end at the
// first zero. An empty body gives nothing, while a lone encoding byte gives an empty string. Only
// the genre key interprets parentheses: "(17)" becomes Rock there but stays "(17)" as a title. A
// number past the last entry, 147, or one without its closing parenthesis keeps the raw text, and
// "Rock (live)" is expected to give Blues, the name of entry 0.
INSTANTIATE_TEST_SUITE_P(
    Cases, Id3Text,
    ::testing::Values(
        TextCase{"Latin1", KeyTitle, Bytes().U8(0).Text("Caf\xe9").U8(0).Text("rest"), u"Café"},
        TextCase{"Latin1Unterminated", KeyTitle, Bytes().U8(0).Text("Plain"), u"Plain"},
        TextCase{"Utf16LittleEndian", KeyArtist, Utf16Body(1, false, u"Ærø"), u"Ærø"},
        TextCase{"Utf16BigEndian", KeyArtist, Utf16Body(1, true, u"Ærø"), u"Ærø"},
        TextCase{"Utf16Unterminated", KeyArtist, Utf16Body(1, false, u"abc", false), u"abc"},
        TextCase{"StrayBytesBeforeMark", KeyAlbum, Bytes().U8(1).U8(0x20).U8(0x20).U8(0xFF).U8(0xFE).Text("O\0K\0", 4), u"OK"},
        TextCase{"NoByteOrderMark", KeyAlbum, Bytes().U8(1).Text("n\0o\0", 4), std::nullopt},
        TextCase{"Utf16BeWithoutMarkSetsNothing", KeyAlbum, Bytes().U8(2).Text("\0n\0o", 4), std::nullopt},
        TextCase{"Utf8", KeyTitle, Bytes().U8(3).Text("Gr\xc3\xbc\xc3\x9f" "e").U8(0), u"Grüße"},
        TextCase{"EmptyBody", KeyTitle, ByteVec{}, std::nullopt},
        TextCase{"EncodingOnly", KeyTitle, ByteVec{0}, u""},
        TextCase{"GenreNumber", KeyGenre, Latin1Body("(17)"), u"Rock"},
        TextCase{"GenreNumberThenName", KeyGenre, Latin1Body("(17)Rock"), u"Rock"},
        TextCase{"GenreLastEntry", KeyGenre, Latin1Body("(147)"), u"Synthpop"},
        TextCase{"GenreOutOfTable", KeyGenre, Latin1Body("(200)"), u"(200)"},
        TextCase{"GenreWordInParentheses", KeyGenre, Latin1Body("Rock (live)"), u"Blues"},
        TextCase{"GenreOpenOnly", KeyGenre, Latin1Body("(17"), u"(17"},
        TextCase{"GenreName", KeyGenre, Latin1Body("Shoegaze"), u"Shoegaze"},
        TextCase{"GenreHugeNumber", KeyGenre, Latin1Body("(99999999999999)"), u"(99999999999999)"},
        TextCase{"ParenthesesOutsideGenre", KeyTitle, Latin1Body("(17)"), u"(17)"}),
    [](const auto& info) { return std::string(info.param.name); });

// Runs the frame walk over one tag held in memory.
AttributeStore WalkTag(const ByteVec& tag) {
    MemorySource memory(tag);
    SourceHandle handle(&memory);
    AttributeStore store;
    const auto header = ParseId3v2Header(tag.data());
    // EXPECT rather than ASSERT, because a fatal gtest assertion needs a function returning void.
    // The if below therefore guards the dereference, and a bad header gives an empty store.
    EXPECT_TRUE(header.has_value());
    if (header) {
        // The view's bounds are absolute offsets in the source: it starts behind the header and
        // ends bodySize bytes later, as bodySize does not count the header itself.
        const ByteView body(handle, Id3v2Header::kSize, Id3v2Header::kSize + header->bodySize);
        ReadId3v2Frames(body, *header, store);
    }
    return store;
}

// The store's text of a key, as the shared readers give it.
std::optional<std::u16string> Text(const AttributeStore& store, uint32_t key) {
    // The cast lets const stores be passed to the shared reader. Callers hold stores declared
    // const, so the reader must not modify them through this reference.
    return zantest::AttrString(const_cast<AttributeStore&>(store), key);
}

TEST(Id3v2Frames, ReadsTheFourTextFramesAndSkipsOthers) {
    Bytes frames;
    frames.Append(Id3Frame("TIT2", Latin1Body("Title")))
        .Append(Id3Frame("TXXX", Latin1Body("desc\0value")))
        .Append(Id3Frame("TPE1", Latin1Body("Artist")))
        .Append(Id3Frame("TYER", Latin1Body("1999")))
        .Append(Id3Frame("TCON", Latin1Body("(8)")))
        .Append(Id3Frame("COMM", Latin1Body("eng comment")))
        .Append(Id3Frame("TALB", Latin1Body("Album")));
    const AttributeStore store = WalkTag(Id3Tag(3, frames, 64));
    EXPECT_EQ(Text(store, KeyTitle), u"Title");
    EXPECT_EQ(Text(store, KeyArtist), u"Artist");
    EXPECT_EQ(Text(store, KeyGenre), u"Jazz");
    EXPECT_EQ(Text(store, KeyAlbum), u"Album");
    // Year and description are filled from v1 tags only; the TYER and COMM frames above must leave
    // both keys unset.
    EXPECT_EQ(store.FindValue(KeyYear), nullptr);
    EXPECT_EQ(store.FindValue(KeyDescription), nullptr);
}

TEST(Id3v2Frames, Version24SizesAreSyncsafe) {
    // A 200-byte frame: syncsafe 0x00000148, which read as plain big-endian
    // would be 328 and step past the title.
    Bytes frames;
    // The size has to be 128 or more to tell the two encodings apart, as smaller values have the
    // same bytes in both. The frame's version argument must match the tag's.
    frames.Append(Id3Frame("TXXX", Bytes().U8(0).Fill(199, 'x'), 4)).Append(Id3Frame("TIT2", Latin1Body("After"), 4));
    EXPECT_EQ(Text(WalkTag(Id3Tag(4, frames)), KeyTitle), u"After");

    // The reverse check for v2.3: 200 is stored plainly as 0xC8, and keeping only seven bits of it
    // would give 72, landing the walk inside the filler.
    Bytes plain;
    plain.Append(Id3Frame("TXXX", Bytes().U8(0).Fill(199, 'x'), 3)).Append(Id3Frame("TIT2", Latin1Body("After"), 3));
    EXPECT_EQ(Text(WalkTag(Id3Tag(3, plain)), KeyTitle), u"After");
}

TEST(Id3v2Frames, OversizedFrameEndsTheWalk) {
    Bytes frames;
    frames.Append(Id3Frame("TIT2", Latin1Body("Title")));
    // The claimed size is the largest signed 32-bit value, so adding it to an offset in signed
    // 32-bit arithmetic would overflow. The walk has to stop here, keeping the title already
    // stored and never reaching the album.
    frames.Text("TPE1").BE32(0x7FFFFFFF).BE16(0).U8(0).Text("Artist");
    frames.Append(Id3Frame("TALB", Latin1Body("Album")));
    const AttributeStore store = WalkTag(Id3Tag(3, frames));
    EXPECT_EQ(Text(store, KeyTitle), u"Title");
    EXPECT_EQ(store.FindValue(KeyArtist), nullptr);
    EXPECT_EQ(store.FindValue(KeyAlbum), nullptr);
}

// A size of zero does not mean the frames are over. Each empty frame is just its 10-byte header,
// so the walk must advance 10 bytes twice to find TALB at offset 20, and the empty TIT2 stores
// nothing.
TEST(Id3v2Frames, ZeroSizeFramesAreSteppedOver) {
    Bytes frames;
    frames.Text("TIT2").BE32(0).BE16(0).Text("TPE2").BE32(0).BE16(0).Append(Id3Frame("TALB", Latin1Body("Album")));
    const AttributeStore store = WalkTag(Id3Tag(3, frames));
    EXPECT_EQ(store.FindValue(KeyTitle), nullptr);
    EXPECT_EQ(Text(store, KeyAlbum), u"Album");
}

// The frame is the same one that the next test finds, so the missing title comes from the version
// alone: with revision 0 the two version bytes read as 2.
TEST(Id3v2Frames, OldVersionsAreNotWalked) {
    Bytes frames;
    frames.Append(Id3Frame("TIT2", Latin1Body("Title")));
    EXPECT_EQ(WalkTag(Id3Tag(2, frames)).FindValue(KeyTitle), nullptr);
}

TEST(Id3v2Frames, LaterRevisionsOfV22AreWalkedAsV23) {
    // The version bytes 02 01 read as 258: walked with the v2.3 layout.
    Bytes frames;
    frames.Append(Id3Frame("TIT2", Latin1Body("Title")));
    ByteVec tag = Id3Tag(2, frames);
    // Byte 4 is the revision, right after "ID3" and the major version. Read little-endian, the
    // pair is 2 + 1 * 256 = 258.
    tag[4] = 1;
    EXPECT_EQ(Text(WalkTag(tag), KeyTitle), u"Title");
}

// Tags and frames whose flags change where the text is: whole-tag
// unsynchronisation, an extended header, grouped, compressed and
// length-prefixed frames.
struct FlaggedCase {
    const char* name;
    uint8_t major;
    uint8_t tagFlags;
    // Everything behind the 10-byte tag header, exactly as stored, including any extended header
    // and stuffed zeros.
    ByteVec body;
    std::optional<std::u16string> title;
    std::optional<std::u16string> artist;
};

class Id3v2FlaggedTag : public ::testing::TestWithParam<FlaggedCase> {};

TEST_P(Id3v2FlaggedTag, TextComesFromTheFrameContent) {
    const FlaggedCase& c = GetParam();
    Bytes tag;
    // The header size is that of the stored body, before any unsynchronisation is undone.
    tag.Text("ID3").U8(c.major).U8(0).U8(c.tagFlags).Syncsafe(static_cast<uint32_t>(c.body.size())).Append(c.body);
    const AttributeStore store = WalkTag(tag);
    EXPECT_EQ(Text(store, KeyTitle), c.title);
    EXPECT_EQ(Text(store, KeyArtist), c.artist);
}

// A v2.3 frame with its two flag bytes given.
ByteVec V23Frame(std::string_view id, uint8_t format, const ByteVec& body) {
    // The size counts all of the body, including bytes that a format flag puts before the text.
    // The first flag byte stays 0; the second carries the format bits.
    return Bytes().Text(id).BE32(static_cast<uint32_t>(body.size())).U8(0).U8(format).Append(body);
}

// In the unsynchronised case the frame size of 5 counts bytes after the stuffed zero is removed;
// applied to the 6 stored bytes, it would leave the walk one byte short of TPE1. The extended
// header's size of 6 leaves out its own 4 bytes, so frames start at offset 10. A grouped frame has
// one extra byte before the encoding byte. A compressed frame is skipped without ending the walk,
// so the artist is still found. In the v2.4 case the frame size of 10 is a 4-byte length plus 6
// bytes of text body.
INSTANTIATE_TEST_SUITE_P(
    Cases, Id3v2FlaggedTag,
    ::testing::Values(
        // The frame holds "A\xFF\x00BC" as stored, "A\xFFBC" (5 bytes with
        // the encoding) once the stuffed zero is gone.
        FlaggedCase{"UnsynchronisedV23", 3, 0x80,
                    Bytes().Text("TIT2").BE32(5).BE16(0).U8(0).Text("A").U8(0xFF).U8(0).Text("BC")
                        .Append(Id3Frame("TPE1", Latin1Body("Artist"))).Fill(12),
                    u"A\u00FFBC", u"Artist"},
        FlaggedCase{"ExtendedHeaderV23", 3, 0x40,
                    Bytes().BE32(6).BE16(0).BE32(0).Append(Id3Frame("TIT2", Latin1Body("Title"))).Fill(12),
                    u"Title", std::nullopt},
        FlaggedCase{"GroupedFrameV23", 3, 0,
                    Bytes().Append(V23Frame("TIT2", 0x20, Bytes().U8(7).Append(Latin1Body("Title")))).Fill(12),
                    u"Title", std::nullopt},
        FlaggedCase{"CompressedFrameIsLeftOut", 3, 0,
                    Bytes().Append(V23Frame("TIT2", 0x80, Bytes().BE32(6).Text("zlib..")))
                        .Append(Id3Frame("TPE1", Latin1Body("Artist"))),
                    std::nullopt, u"Artist"},
        FlaggedCase{"DataLengthV24", 4, 0,
                    Bytes().Text("TIT2").Syncsafe(10).U8(0).U8(0x01).Syncsafe(6).Append(Latin1Body("Title")).Fill(12),
                    u"Title", std::nullopt}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(Id3v2Frames, TagHeader) {
    // 0x0FFFFFFF is the largest syncsafe value, four bytes of 7F with 7 bits each.
    const ByteVec tag = Bytes().Text("ID3").U8(4).U8(0).U8(0x80).Syncsafe(0x0FFFFFFF);
    const auto h = ParseId3v2Header(tag.data());
    ASSERT_TRUE(h.has_value());
    EXPECT_EQ(h->major, 4);
    EXPECT_EQ(h->flags, 0x80);
    EXPECT_EQ(h->bodySize, 0x0FFFFFFFu);
    // Padded to a full 10 bytes, so only the third letter of the mark can cause the refusal.
    const ByteVec other = Bytes().Text("ID4").Fill(7);
    EXPECT_FALSE(ParseId3v2Header(other.data()).has_value());
}

TEST(Id3v1, Fields) {
    // The album fills all 30 bytes and has no terminator, so reading must stop at the field's
    // width and not run on into the year.
    ByteVec tag = Id3v1Tag("Title  ", "Artist", std::string(30, 'A'), "2001", "Comment", 147);
    // The comment field covers bytes 97 to 126, which puts the zero at 125 and the track at 126;
    // the genre follows at 127.
    tag[97 + 28] = 0;
    tag[97 + 29] = 5;  // ID3v1.1 track number after the comment's NUL
    AttributeStore store;
    // The span's length is part of its type, so the pointer must have kId3v1Size readable bytes
    // behind it.
    ASSERT_TRUE(ReadId3v1(std::span<const uint8_t, kId3v1Size>(tag.data(), kId3v1Size), store));
    EXPECT_EQ(Text(store, KeyTitle), u"Title  ");  // trailing spaces stay
    EXPECT_EQ(Text(store, KeyArtist), u"Artist");
    EXPECT_EQ(Text(store, KeyAlbum), std::u16string(30, u'A'));
    EXPECT_EQ(Text(store, KeyYear), u"2001");
    EXPECT_EQ(Text(store, KeyDescription), u"Comment");
    EXPECT_EQ(Text(store, KeyGenre), u"Synthpop");
}

TEST(Id3v1, TrackNumberOfVersion11) {
    // ID3v1.1 keeps the track in the comment's last byte after a 0; a
    // plain ID3v1 comment runs to the end.
    const std::tuple<uint8_t, uint8_t, uint32_t> cases[] = {{0, 5, 5}, {0, 255, 255}, {'x', 'y', 0}, {0, 0, 0}};
    for (const auto& [byte125, byte126, track] : cases) {
        ByteVec tag = Id3v1Tag("T", "A", "B", "2001", "Comment", 8);
        tag[125] = byte125;
        tag[126] = byte126;
        EXPECT_EQ(Id3v1TrackNumber(std::span<const uint8_t, kId3v1Size>(tag.data(), kId3v1Size)), track);
    }
}

// 148 is the first index past the table and 255 the highest a byte can hold. Reading still
// succeeds, as an unknown genre leaves out just that one key.
TEST(Id3v1, GenreOutsideTheTableSetsNoGenre) {
    for (uint8_t genre : {uint8_t{148}, uint8_t{255}}) {
        ByteVec tag = Id3v1Tag("T", "A", "B", "Y", "C", genre);
        AttributeStore store;
        ASSERT_TRUE(ReadId3v1(std::span<const uint8_t, kId3v1Size>(tag.data(), kId3v1Size), store));
        EXPECT_EQ(store.FindValue(KeyGenre), nullptr);
    }
}

TEST(Id3v1, NeedsTheTagMark) {
    ByteVec tag = Id3v1Tag("T", "A", "B", "Y", "C", 1);
    tag[2] = 'X';
    AttributeStore store;
    EXPECT_FALSE(ReadId3v1(std::span<const uint8_t, kId3v1Size>(tag.data(), kId3v1Size), store));
    // A refused tag must also leave the store untouched, though its fields are otherwise well
    // formed.
    EXPECT_EQ(store.FindValue(KeyTitle), nullptr);
}

TEST(Id3Genres, Table) {
    EXPECT_EQ(std::u16string(GenreName(0)), u"Blues");
    EXPECT_EQ(std::u16string(GenreName(92)), u"Progessive Rock");
    EXPECT_EQ(std::u16string(GenreName(136)), u"Christian Gangsta Rap");
    EXPECT_EQ(std::u16string(GenreName(147)), u"Synthpop");
    EXPECT_EQ(GenreName(148), nullptr);
    // Building a string from a null pointer is undefined, so this loop also relies on every index
    // below kGenreCount having a name. The streamed index shows which entry is too long.
    for (uint32_t i = 0; i < kGenreCount; ++i) EXPECT_LE(std::u16string(GenreName(i)).size(), 31u) << i;
}

TEST(Id3v2Frames, RealTagFromLame) {
    // The ID3v2.3 tag of the lame file holds UTF-16 text with FF FE marks.
    FileSource file;
    ASSERT_NE(file.Open(zantest::MediaFile("cbr_mpeg1_mono_64k_tags.mp3").u16string()), 0u);
    SourceHandle handle(&file);
    uint8_t head[10];
    ASSERT_TRUE(handle.ReadExact(head, 10));
    const auto header = ParseId3v2Header(head);
    ASSERT_TRUE(header.has_value());
    AttributeStore store;
    // The 10 header bytes were read separately, so the view starts at file offset 10 and ends with
    // the tag, keeping the audio data behind it out of the walk.
    ReadId3v2Frames(ByteView(handle, 10, 10 + header->bodySize), *header, store);
    EXPECT_EQ(Text(store, KeyTitle), u"Test Title");
    EXPECT_EQ(Text(store, KeyArtist), u"Test Artist");
    EXPECT_EQ(Text(store, KeyAlbum), u"Test Album");
    EXPECT_EQ(Text(store, KeyGenre), u"Rock");
}

}  // namespace
}  // namespace zan::audiotest
