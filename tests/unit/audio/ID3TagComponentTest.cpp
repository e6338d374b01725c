// The ID3v2 tag component (PuxID3Parser) through its binding and through
// its raw export, on real files made by lame and ffmpeg and on tags built
// here byte by byte.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <optional>
#include <random>
#include <string>
#include <vector>

#include "common/Paths.h"
#include "common/Readers.h"
#include "core/AttributeKeys.h"
#include "core/AttributeStore.h"
#include "core/ID3TagStep.h"
#include "platform/ID3TagComponent.h"
#include "platform/Platform.h"
#include "plugins/PuxID3Parser/ID3TagReader.h"

namespace zan {
namespace {

namespace fs = std::filesystem;
using Bytes = std::vector<uint8_t>;

// ---- byte builder for ID3v2 tags ------------------------------------------

void PutBE32(Bytes& b, uint32_t v) {
    // The shift counter is signed because the loop ends when it reaches -8; an unsigned one would
    // wrap and go on.
    for (int s = 24; s >= 0; s -= 8) b.push_back(static_cast<uint8_t>(v >> s));
}
// Writes 28 bits as four bytes of seven, high bits first, with the top bit of each byte clear. 257
// becomes 00 00 02 01. Bits above the 28th are dropped, so 0x0FFFFFFF is the largest value that
// survives.
void PutSyncsafe(Bytes& b, uint32_t v) {
    for (int s = 21; s >= 0; s -= 7) b.push_back(static_cast<uint8_t>((v >> s) & 0x7F));
}
// The two vectors must be different objects: inserting a vector's own range into itself is not
// allowed.
void Append(Bytes& b, const Bytes& more) { b.insert(b.end(), more.begin(), more.end()); }
// Copies the bytes as they are, so despite the name it also carries Latin-1 and UTF-8 bytes for
// the builders below.
Bytes Ascii(const std::string& s) { return Bytes(s.begin(), s.end()); }

// Text frame bodies in each of the four encodings.
Bytes Latin1Text(const std::string& bytes) {
    // Encoding byte 0, then the text without a terminator; the frame size marks its end.
    Bytes b{0};
    Append(b, Ascii(bytes));
    return b;
}
// The encoding byte and the byte order mark are set independently, so the caller must keep them
// consistent: encoding 1 goes with a mark, encoding 2 is big-endian without one. Surrogate pairs
// pass through as two units. U+0416 is written 16 04 in little-endian order and 04 16 in
// big-endian order.
Bytes Utf16Text(std::u16string_view text, bool bigEndian, bool bom = true, uint8_t encoding = 1) {
    Bytes b{encoding};
    if (bom) {
        b.push_back(bigEndian ? 0xFE : 0xFF);
        b.push_back(bigEndian ? 0xFF : 0xFE);
    }
    for (char16_t c : text) {
        const auto hi = static_cast<uint8_t>(c >> 8), lo = static_cast<uint8_t>(c);
        b.push_back(bigEndian ? hi : lo);
        b.push_back(bigEndian ? lo : hi);
    }
    return b;
}
// Encoding 3 belongs to ID3v2.4, so the tests use it in tags of major version 4.
Bytes Utf8Text(const std::string& utf8) {
    Bytes b{3};
    Append(b, Ascii(utf8));
    return b;
}

// Encoding 0, a three-letter language, the description with its NUL, then the text. An empty
// description still leaves its NUL, and the reader under test treats such a comment as the main
// one.
Bytes CommentBody(const std::string& description, const std::string& text) {
    Bytes b{0, 'e', 'n', 'g'};
    Append(b, Ascii(description));
    b.push_back(0);
    Append(b, Ascii(text));
    return b;
}
// The APIC layout of v2.3 and v2.4: encoding, MIME type with NUL, picture type, description with
// NUL, image data. Type 3 is the front cover. The PIC frame of v2.2 is laid out differently and is
// built by hand in its own test.
Bytes PictureBody(uint8_t type, const Bytes& data, const std::string& mime = "image/jpeg") {
    Bytes b{0};
    Append(b, Ascii(mime));
    b.push_back(0);
    b.push_back(type);
    Append(b, Ascii("pic"));
    b.push_back(0);
    Append(b, data);
    return b;
}
// An owner string with its NUL, one rating byte from 0 to 255, then a four-byte counter. The tests
// expect the rating back as decimal text, and no text at all for 0.
Bytes PopularimeterBody(uint8_t rating) {
    Bytes b = Ascii("someone@example.org");
    b.push_back(0);
    b.push_back(rating);
    PutBE32(b, 7);  // play counter
    return b;
}

// Bytes that look like a JPEG and contain the pairs that unsynchronisation
// changes (FF E0, FF 00).
Bytes JpegLike(size_t n, uint8_t seed) {
    // For n of 6 or more the result is n + 2 bytes long, because the end marker FF D9 is added
    // after the loop has reached n. Every third filler byte is FF and the others are seed + i,
    // wrapping at 256: seed 0xE0 gives FF E1 E2 FF E4 and so on, which puts many false sync
    // patterns into the data.
    Bytes b{0xFF, 0xD8, 0xFF, 0xE0, 0x00, 0x10};
    for (size_t i = 0; b.size() < n; ++i) b.push_back(static_cast<uint8_t>(i % 3 == 0 ? 0xFF : seed + i));
    b.push_back(0xFF);
    b.push_back(0xD9);
    return b;
}

// Builds a tag by chained calls. Frame() encodes its bytes at once, in the layout of the major
// version given to the constructor, while the other setters just record values that Build()
// applies. Frames keep the order of the calls, which the tests on picture and comment choice
// depend on.
class Tag {
public:
    explicit Tag(uint8_t major) : major_(major) {}

    // In v2.2 a frame header is a three-letter identifier and a three-byte size, and the flags
    // argument is ignored. From v2.3 on it is four letters, four size bytes and two flag bytes;
    // the size is plain in v2.3 and syncsafe in v2.4. The size covers the body alone, as passed
    // in: a body that is already unsynchronised counts with its inserted zeros.
    Tag& Frame(const char* id, const Bytes& body, uint16_t flags = 0) {
        if (major_ == 2) {
            Append(frames_, Ascii(std::string(id, 3)));
            for (int s = 16; s >= 0; s -= 8) frames_.push_back(static_cast<uint8_t>(body.size() >> s));
        } else {
            Append(frames_, Ascii(std::string(id, 4)));
            if (major_ == 4) PutSyncsafe(frames_, static_cast<uint32_t>(body.size()));
            else PutBE32(frames_, static_cast<uint32_t>(body.size()));
            frames_.push_back(static_cast<uint8_t>(flags >> 8));
            frames_.push_back(static_cast<uint8_t>(flags));
        }
        Append(frames_, body);
        return *this;
    }
    // Replaces the whole flag byte, so a call after ExtendedHeader() or Unsynchronise() would
    // clear the bits those two set.
    Tag& Flags(uint8_t f) {
        flags_ = f;
        return *this;
    }
    // The bytes are written as given, size field included, which lets a test pass a false size.
    // They go in front of the frames whatever the order of the calls. Bit 0x40 announces an
    // extended header from v2.3 on; in v2.2 the same bit means compression.
    Tag& ExtendedHeader(const Bytes& ext) {
        ext_ = ext;
        flags_ |= 0x40;
        return *this;
    }
    // The zeros follow the last frame and count towards the size in the header.
    Tag& Padding(size_t n) {
        padding_ = n;
        return *this;
    }
    // Unsynchronises the body (v2.3 style: the whole body, extended header
    // included) and sets the header flag.
    Tag& Unsynchronise() {
        unsync_ = true;
        flags_ |= 0x80;
        return *this;
    }
    // The size field to write instead of the true one.
    Tag& SizeField(uint32_t size) {
        // 0 stands for "no override", so SizeField(0) writes the true size; the "tag size 0" case
        // gets its 0 from a tag with an empty body.
        sizeOverride_ = size;
        return *this;
    }

    // Assembles extended header, frames and padding on a copy, so one Tag can be built more than
    // once. The eight bytes added after the tag are not counted in its size, and DamagedSizes
    // relies on there being exactly eight when it cuts files from the end.
    Bytes Build() const {
        Bytes body = ext_;
        Append(body, frames_);
        body.resize(body.size() + padding_, 0);
        // Must come after the padding and before the size is written: encoding lengthens the body,
        // and the header has to give the length as stored.
        if (unsync_) body = UnsyncEncode(body);
        Bytes out = Ascii("ID3");
        out.push_back(major_);
        out.push_back(0);
        out.push_back(flags_);
        PutSyncsafe(out, sizeOverride_ ? sizeOverride_ : static_cast<uint32_t>(body.size()));
        Append(out, body);
        // A few bytes of an MPEG frame after the tag, as in a real file.
        Append(out, Bytes{0xFF, 0xFB, 0x90, 0x64, 0x00, 0x00, 0x00, 0x00});
        return out;
    }

    // Inserts a zero after an FF that is followed by 00 or by E0 and above, or that ends the data.
    // FF E0 becomes FF 00 E0 and FF 00 becomes FF 00 00, while FF D8 stays as it is. The end is
    // tested first, so the next byte is not read past the vector. It is static because v2.4 tests
    // apply it to single frame bodies.
    static Bytes UnsyncEncode(const Bytes& in) {
        Bytes out;
        for (size_t i = 0; i < in.size(); ++i) {
            out.push_back(in[i]);
            if (in[i] == 0xFF && (i + 1 == in.size() || in[i + 1] >= 0xE0 || in[i + 1] == 0x00)) out.push_back(0);
        }
        return out;
    }

private:
    uint8_t major_;
    uint8_t flags_ = 0;
    bool unsync_ = false;
    // 0 means the real body size is written.
    uint32_t sizeOverride_ = 0;
    size_t padding_ = 0;
    Bytes ext_;
    Bytes frames_;
};

// ---- files and the component -----------------------------------------------

// The component takes UTF-16 paths.
std::u16string MediaPath(const char* name) { return zantest::MediaFile(name).u16string(); }

// The value of E_FAIL, kept unsigned to match the reader's methods. The factory returns a signed
// result, so its failures are tested as less than zero.
constexpr uint32_t kFail = 0x80004005u;

// Gives each test a loaded component and a temporary folder. Members are destroyed in reverse
// order, so the component goes away before the folder holding the files it opened.
class ID3Component : public ::testing::Test {
protected:
    void SetUp() override {
#if !defined(ZAN_HAVE_ID3_COMPONENT)
        // Returns from SetUp and marks the test skipped; the test body then does not run, but
        // TearDown still does.
        GTEST_SKIP() << "PuxID3Parser was not built (no TagLib)";
#endif
        // Has to come before Load(), which looks for the component in this folder.
        platform::OverrideModuleFolder(Utf16(ZAN_OUTPUT_DIR));
        ASSERT_TRUE(component_.Load()) << "PuxID3Parser not found in the output folder";
    }
    // The override is not held by the fixture, so it would stay in force for later tests if it
    // were not cleared here.
    void TearDown() override { platform::OverrideModuleFolder(u""); }

    // Widens byte by byte, which is right for ASCII characters and no others.
    static std::u16string Utf16(const char* ascii) { return std::u16string(ascii, ascii + std::char_traits<char>::length(ascii)); }

    // Numbers the files t0.mp3, t1.mp3 and so on, so a second Open() in one test does not
    // overwrite the file the component opened before.
    bool Open(const Bytes& bytes) {
        return component_.OpenFile(dir_.Write("t" + std::to_string(n_++) + ".mp3", bytes).u16string());
    }

    // Text of an index, empty when the component has none.
    std::optional<std::u16string> Text(uint32_t index) {
        // A missing text becomes nullopt, which the comparisons keep apart from an empty string.
        std::u16string t;
        if (component_.GetText(index, &t)) return t;
        return std::nullopt;
    }

    zantest::TempDir dir_;
    platform::ID3TagComponent component_;
    int n_ = 0;
};

// The values are the text indexes passed to the component, 0 to 7, so the order is part of the
// contract and must not change. The later texts use the ZAN_ID3_TEXT_ constants.
enum : uint32_t { kTitle, kAlbum, kArtist, kGenre, kComment, kCopyright, kRating, kYear };

// A user text frame (TXXX): encoding, description, NUL, value.
Bytes UserText(const std::string& description, const std::string& value) {
    Bytes b{0};
    Append(b, Ascii(description));
    b.push_back(0);
    Append(b, Ascii(value));
    return b;
}

// A missing key and a value of another type both give nullopt. The length of a string value counts
// UTF-16 units, whereas for the picture attribute it counts bytes.
std::optional<std::u16string> StoredText(const AttributeStore& store, uint32_t key) {
    const AttrValue* v = store.FindValue(key);
    if (v == nullptr || v->type != AttrString) return std::nullopt;
    return std::u16string(reinterpret_cast<const char16_t*>(v->copy.get()), v->length);
}

// ---- real files --------------------------------------------------------------

// lame 3.100, ID3v2.3 in UTF-16 with an ID3v1 tag at the end; values as
// ffprobe printed them when the file was made.
TEST_F(ID3Component, LameV23FileWithId3v1) {
    ASSERT_TRUE(component_.OpenFile(MediaPath("id3v23_v1.mp3")));
    EXPECT_EQ(Text(kTitle), u"Night Drive");
    EXPECT_EQ(Text(kAlbum), u"Caf\u00e9 Sessions");
    EXPECT_EQ(Text(kArtist), u"Zo\u00eb Marlow");
    // The stored text is a reference by number; the component hands out the name.
    EXPECT_EQ(Text(kGenre), u"Hard Rock");  // written as "(79)"
    EXPECT_EQ(Text(kComment), u"first take");
    EXPECT_EQ(Text(kCopyright), u"2021 Studio Nine");
    EXPECT_EQ(Text(kRating), std::nullopt);
    EXPECT_EQ(Text(kYear), u"2021");
    uint32_t type = 99;
    // A tag without a picture gives an empty vector, not an error.
    EXPECT_TRUE(component_.GetPicture(&type).empty());
}

// ffmpeg 5.1, ID3v2.4 in UTF-8 with a back cover first and the front cover
// second: the front cover is the one handed out.
TEST_F(ID3Component, FfmpegV24FileWithFrontCover) {
    ASSERT_TRUE(component_.OpenFile(MediaPath("id3v24_cover.mp3")));
    EXPECT_EQ(Text(kTitle), u"\u65e5\u672c\u306e\u591c");
    EXPECT_EQ(Text(kAlbum), u"Cover Test");
    EXPECT_EQ(Text(kArtist), u"Ana N\u00fa\u00f1ez");
    EXPECT_EQ(Text(kGenre), u"Jazz");
    EXPECT_EQ(Text(kYear), u"2019");  // TDRC 2019-04-01
    EXPECT_EQ(Text(kComment), std::nullopt);
    // 99 is no value the file holds, so the 3 expected below must come from the component.
    uint32_t type = 99;
    const Bytes picture = component_.GetPicture(&type);
    EXPECT_EQ(type, 3u);
    EXPECT_EQ(picture, zantest::ReadFile(MediaPath("id3v24_cover_front.jpg")));
}

TEST_F(ID3Component, PlugInStepFillsAttributes) {
    AttributeStore store;
    // Set beforehand to show that the step leaves an attribute alone when the component has no
    // text for it, instead of clearing it.
    store.SetString(KeyRating, u"kept");
    RunID3PlugInStep(component_, MediaPath("id3v24_cover.mp3"), store);
    auto text = [&](uint32_t key) { return zantest::AttrString(store, key); };
    EXPECT_EQ(text(KeyTitle), u"\u65e5\u672c\u306e\u591c");
    EXPECT_EQ(text(KeyAlbum), u"Cover Test");
    EXPECT_EQ(text(KeyArtist), u"Ana N\u00fa\u00f1ez");
    EXPECT_EQ(text(KeyGenre), u"Jazz");
    EXPECT_EQ(text(KeyYear), u"2019");
    EXPECT_EQ(text(KeyRating), u"kept");  // the component has no rating: left as it was
    EXPECT_EQ(text(KeyDescription), std::nullopt);
    const AttrValue* pic = store.FindValue(KeyPicture);
    ASSERT_NE(pic, nullptr);
    const Bytes front = zantest::ReadFile(MediaPath("id3v24_cover_front.jpg"));
    // Fatal on purpose: the next line builds a vector from this length.
    ASSERT_EQ(pic->length, front.size());
    EXPECT_EQ(Bytes(pic->copy.get(), pic->copy.get() + pic->length), front);
    // The default of 99 separates a missing key from a stored type.
    EXPECT_EQ(store.GetU32(KeyPictureValue, 99), 3u);
}

TEST_F(ID3Component, PlugInStepOnFileWithoutTagChangesNothing) {
    AttributeStore store;
    store.SetString(KeyTitle, u"from the walk");
    // 64 bytes of FF hold no "ID3" at the start, so the component cannot open the file and the
    // step has nothing to store. The title set before must survive, and no picture may appear.
    RunID3PlugInStep(component_, dir_.Write("plain.mp3", Bytes(64, 0xFF)).u16string(), store);
    const AttrValue* v = store.FindValue(KeyTitle);
    ASSERT_NE(v, nullptr);
    EXPECT_EQ(std::u16string(reinterpret_cast<const char16_t*>(v->copy.get()), v->length), u"from the walk");
    EXPECT_EQ(store.FindValue(KeyPicture), nullptr);
}

// ---- versions, encodings, layout -------------------------------------------

TEST_F(ID3Component, Version22WithPicture) {
    // PictureBody() does not fit here: v2.2 has a fixed three-letter format without a NUL where
    // APIC has a MIME string.
    const Bytes jpeg = JpegLike(300, 0x21);
    Bytes pic{0};  // v2.2 PIC: encoding, three-letter format, type, description
    Append(pic, Ascii("JPG"));
    pic.push_back(3);
    Append(pic, Ascii("cover"));
    pic.push_back(0);
    Append(pic, jpeg);
    const Bytes file = Tag(2)
                           .Frame("TT2", Latin1Text("Old Song"))
                           .Frame("TP1", Utf16Text(u"Ren\u00e9e", false))
                           .Frame("TAL", Latin1Text("Tapes"))
                           .Frame("TCO", Latin1Text("(17)"))
                           .Frame("COM", CommentBody("", "two-two"))
                           .Frame("TCR", Latin1Text("1999 Old Co"))
                           .Frame("TYE", Latin1Text("1999"))
                           .Frame("POP", PopularimeterBody(64))
                           .Frame("PIC", pic)
                           .Padding(32)
                           .Build();
    // The three-letter identifiers must lead to the same text indexes as their four-letter
    // successors, for example TT2 to the title and TCO to the genre, with "(17)" resolved to its
    // name.
    ASSERT_TRUE(Open(file));
    EXPECT_EQ(Text(kTitle), u"Old Song");
    EXPECT_EQ(Text(kArtist), u"Ren\u00e9e");
    EXPECT_EQ(Text(kAlbum), u"Tapes");
    EXPECT_EQ(Text(kGenre), u"Rock");
    EXPECT_EQ(Text(kComment), u"two-two");
    EXPECT_EQ(Text(kCopyright), u"1999 Old Co");
    EXPECT_EQ(Text(kRating), u"64");
    EXPECT_EQ(Text(kYear), u"1999");
    uint32_t type = 0;
    EXPECT_EQ(component_.GetPicture(&type), jpeg);
    EXPECT_EQ(type, 3u);
}

// One title frame: the body already contains its encoding byte, and major picks the tag version it
// is wrapped in.
struct EncodingCase {
    const char* name;
    uint8_t major;
    Bytes body;
    std::u16string expected;
};

// All bodies go through TIT2 and must come back as the same UTF-16. The last case leaves the basic
// plane: four UTF-8 bytes for U+1F3B5 become a surrogate pair, two units in the result.
TEST_F(ID3Component, TextEncodings) {
    const EncodingCase cases[] = {
        {"latin1", 3, Latin1Text("Caf\xe9"), u"Caf\u00e9"},
        {"utf16 LE with BOM", 3, Utf16Text(u"\u0416\u00e9 x", false), u"\u0416\u00e9 x"},
        {"utf16 BE with BOM", 3, Utf16Text(u"\u0416\u00e9 x", true), u"\u0416\u00e9 x"},
        {"utf16 with BOM in v2.4", 4, Utf16Text(u"\u65e5\u672c", false), u"\u65e5\u672c"},
        {"utf16 BE without BOM (v2.4)", 4, Utf16Text(u"\u65e5\u672c", true, false, 2), u"\u65e5\u672c"},
        {"utf8 (v2.4)", 4, Utf8Text("\xe6\x97\xa5\xe6\x9c\xac \xf0\x9f\x8e\xb5"), u"\u65e5\u672c \U0001F3B5"},
    };
    for (const auto& c : cases) {
        // The same component object is reused, so each Open() must replace what the previous file
        // left behind.
        ASSERT_TRUE(Open(Tag(c.major).Frame("TIT2", c.body).Build())) << c.name;
        EXPECT_EQ(Text(kTitle), c.expected) << c.name;
    }
}

TEST_F(ID3Component, UnsynchronisedV23TagWithPicture) {
    // With seed 0xE0 the filler is full of FF followed by E1 and above, so the encoder inserts
    // many zeros, and any one left in or taken out wrongly breaks the comparison below.
    const Bytes jpeg = JpegLike(500, 0xE0);
    const Bytes file = Tag(3)
                           .Frame("TIT2", Utf16Text(u"\u00ff\u00e0 sync", false))  // FF FE BOM and FF E0 bytes
                           .Frame("APIC", PictureBody(3, jpeg))
                           .Unsynchronise()
                           .Build();
    // The frame sizes were written before the body was encoded and give the decoded lengths. The
    // reader therefore has to undo the encoding of the whole tag before it walks the frames;
    // walking the stored bytes would miss the start of APIC.
    ASSERT_TRUE(Open(file));
    EXPECT_EQ(Text(kTitle), u"\u00ff\u00e0 sync");
    uint32_t type = 0;
    EXPECT_EQ(component_.GetPicture(&type), jpeg);
}

TEST_F(ID3Component, UnsynchronisedV24Frames) {
    const Bytes jpeg = JpegLike(400, 0xF0);
    // v2.4 unsynchronises frame by frame; frame flags 0x0002 mark it.
    const Bytes encodedPic = Tag::UnsyncEncode(PictureBody(3, jpeg));
    // The frame size here is that of the encoded picture, inserted zeros included. The title
    // carries no flag and must be read as it stands, next to a flagged frame in the same tag.
    const Bytes perFrame = Tag(4).Frame("TIT2", Latin1Text("plain")).Frame("APIC", encodedPic, 0x0002).Build();
    ASSERT_TRUE(Open(perFrame));
    EXPECT_EQ(Text(kTitle), u"plain");
    uint32_t type = 0;
    EXPECT_EQ(component_.GetPicture(&type), jpeg);

    // The header flag says every frame is unsynchronised.
    const Bytes whole = Tag(4)
                            .Frame("TIT2", Tag::UnsyncEncode(Latin1Text("all")))
                            .Frame("APIC", encodedPic)
                            .Flags(0x80)
                            .Build();
    // Flags(0x80) sets the header bit without encoding anything in Build(). Unsynchronise() would
    // encode the picture a second time. The frames' own flags are 0 here, so the header bit alone
    // has to trigger the decoding.
    ASSERT_TRUE(Open(whole));
    EXPECT_EQ(Text(kTitle), u"all");
    EXPECT_EQ(component_.GetPicture(&type), jpeg);
}

TEST_F(ID3Component, ExtendedHeaders) {
    // v2.3: plain size of the rest (6, or 10 with a CRC), flags, padding size.
    Bytes v23{0, 0, 0, 6, 0x00, 0x00, 0, 0, 0, 0};
    // The 10 leaves out the size field's own four bytes, so the first frame starts 14 bytes in.
    // Counting the v2.4 way would land four bytes early, on the checksum.
    Bytes v23crc{0, 0, 0, 10, 0x80, 0x00, 0, 0, 0, 0, 0x12, 0x34, 0x56, 0x78};
    // v2.4: syncsafe size of the whole extended header, flag byte count, flags.
    Bytes v24{0, 0, 0, 6, 1, 0x00};
    // The 12 counts its own four bytes as well. Then come one flag byte, 0x20 for a checksum, and
    // the checksum's length 5 with its five bytes: 4 + 1 + 1 + 1 + 5 = 12.
    Bytes v24crc{0, 0, 0, 12, 1, 0x20, 5, 0x01, 0x02, 0x03, 0x04, 0x05};
    // The titles differ from file to file, so a text left over from the previous one cannot pass.
    ASSERT_TRUE(Open(Tag(3).ExtendedHeader(v23).Frame("TIT2", Latin1Text("ext 3")).Build()));
    EXPECT_EQ(Text(kTitle), u"ext 3");
    ASSERT_TRUE(Open(Tag(3).ExtendedHeader(v23crc).Frame("TIT2", Latin1Text("crc 3")).Build()));
    EXPECT_EQ(Text(kTitle), u"crc 3");
    ASSERT_TRUE(Open(Tag(4).ExtendedHeader(v24).Frame("TIT2", Latin1Text("ext 4")).Build()));
    EXPECT_EQ(Text(kTitle), u"ext 4");
    ASSERT_TRUE(Open(Tag(4).ExtendedHeader(v24crc).Frame("TIT2", Latin1Text("crc 4")).Build()));
    EXPECT_EQ(Text(kTitle), u"crc 4");
    // Extended header and unsynchronisation together (v2.3 applies it to both).
    ASSERT_TRUE(Open(Tag(3).ExtendedHeader(v23).Frame("TIT2", Latin1Text("\xff\xe0")).Unsynchronise().Build()));
    // FF E0 is stored as FF 00 E0; a reader that skipped the decoding would return three
    // characters.
    EXPECT_EQ(Text(kTitle), u"\u00ff\u00e0");
}

TEST_F(ID3Component, SyncsafeFrameSizesInV24) {
    // 300 bytes: syncsafe 0x00 0x00 0x02 0x2C, which read as plain
    // big-endian would be 556 and swallow the next frame.
    const std::string longTitle(299, 't');
    // 299 letters and the encoding byte make the 300. Sizes below 128 read the same in both forms,
    // so the short frames used elsewhere in v2.4 tags cannot show this difference.
    const Bytes file = Tag(4).Frame("TIT2", Latin1Text(longTitle)).Frame("TALB", Latin1Text("after")).Build();
    ASSERT_TRUE(Open(file));
    EXPECT_EQ(Text(kTitle), std::u16string(299, u't'));
    // Found only when the reader steps over the long title by exactly its size.
    EXPECT_EQ(Text(kAlbum), u"after");
}

// ---- field choices ------------------------------------------------------------

TEST_F(ID3Component, GenreResolution) {
    // References in parentheses become names, several are joined with "/", and a name repeated
    // after its own number counts once: "(17)Rock" is "Rock", "(17)(6)" is "Rock/Grunge". Free
    // text passes unchanged. In v2.4 a bare number is a reference too.
    const struct {
        uint8_t major;
        Bytes body;
        std::optional<std::u16string> expected;
    } cases[] = {
        {3, Latin1Text("(17)"), u"Rock"},
        {3, Latin1Text("(17)Rock"), u"Rock"},
        {3, Latin1Text("(17)(6)"), u"Rock/Grunge"},
        {3, Latin1Text("(147)"), u"Synthpop"},
        {3, Latin1Text("(0)"), u"Blues"},
        {3, Latin1Text("Shoegaze"), u"Shoegaze"},
        {3, Latin1Text("(RX)"), u"Remix"},
        // A reference without a name is dropped (TagLib's reading of TCON);
        // the caller then keeps the genre text it read itself.
        {3, Latin1Text("(250)"), std::nullopt},
        {4, Bytes{0, '1', '7', 0, 'P', 'o', 'p'}, u"Rock/Pop"},  // v2.4: NUL-separated values
        {4, Latin1Text("(8)"), u"Jazz"},
        {4, Latin1Text("8"), u"Jazz"},
    };
    for (const auto& c : cases) {
        // The title stands beside the genre so that the tag holds another usable text, even in the
        // row where the genre is dropped.
        ASSERT_TRUE(Open(Tag(c.major).Frame("TIT2", Latin1Text("t")).Frame("TCON", c.body).Build()));
        // The label leaves out the encoding byte, so a body must hold at least that one byte.
        EXPECT_EQ(Text(kGenre), c.expected) << std::string(c.body.begin() + 1, c.body.end());
    }
}

TEST_F(ID3Component, CommentRatingYearAndArtistChoices) {
    // The wanted comment comes last on purpose: the iTunNORM entry is technical data and is passed
    // over, and an empty description wins over "note" although it stands behind it.
    const Bytes file = Tag(3)
                           .Frame("COMM", CommentBody("iTunNORM", " 00000A 00000B"))
                           .Frame("COMM", CommentBody("note", "described"))
                           .Frame("COMM", CommentBody("", "the comment"))
                           .Frame("POPM", PopularimeterBody(196))
                           .Frame("TYER", Latin1Text("1987"))
                           .Frame("TPE2", Latin1Text("Band"))
                           .Build();
    ASSERT_TRUE(Open(file));
    EXPECT_EQ(Text(kComment), u"the comment");
    EXPECT_EQ(Text(kRating), u"196");
    EXPECT_EQ(Text(kYear), u"1987");
    EXPECT_EQ(Text(kArtist), u"Band");  // no TPE1: the album artist

    // Without an undescribed comment the described one is taken, while the iTunSMPB entry in front
    // of it is still passed over. The year is the first four characters of the full date.
    ASSERT_TRUE(Open(Tag(4)
                         .Frame("COMM", CommentBody("iTunSMPB", "x"))
                         .Frame("COMM", CommentBody("note", "described"))
                         .Frame("POPM", PopularimeterBody(0))
                         .Frame("TDRC", Latin1Text("2003-11-02T10:15"))
                         .Build()));
    EXPECT_EQ(Text(kComment), u"described");
    EXPECT_EQ(Text(kRating), std::nullopt);  // 0 is "unknown"
    EXPECT_EQ(Text(kYear), u"2003");
}

TEST_F(ID3Component, PictureChoice) {
    // The three images differ in length and seed, so handing out the wrong one cannot go
    // unnoticed.
    const Bytes a = JpegLike(40, 1), b = JpegLike(50, 2), c = JpegLike(60, 3);
    uint32_t type = 99;
    // The front cover wins from second place. Without one, as in the next file, the first picture
    // in the tag is taken whatever its type.
    ASSERT_TRUE(Open(Tag(3).Frame("APIC", PictureBody(4, a)).Frame("APIC", PictureBody(3, b)).Build()));
    EXPECT_EQ(component_.GetPicture(&type), b);
    EXPECT_EQ(type, 3u);
    ASSERT_TRUE(Open(Tag(4).Frame("APIC", PictureBody(0, a)).Frame("APIC", PictureBody(8, c)).Build()));
    EXPECT_EQ(component_.GetPicture(&type), a);
    // type still holds 3 from the file before, so the 0 must have been written by this call.
    EXPECT_EQ(type, 0u);
    // A tag with only a picture still opens.
    ASSERT_TRUE(Open(Tag(4).Frame("APIC", PictureBody(6, c, "image/png")).Build()));
    EXPECT_EQ(component_.GetPicture(&type), c);
    EXPECT_EQ(type, 6u);
    EXPECT_EQ(Text(kTitle), std::nullopt);
}

// ---- the music library's texts (second version of the contract) ------------

TEST_F(ID3Component, AnswersTheSecondVersionOfTheContract) {
    // The binding reports how many texts the loaded component answers; the version 1 test further
    // down gets the smaller count from an older component.
    EXPECT_EQ(component_.TextCount(), ZAN_ID3_TEXT_COUNT_V2);
}

TEST_F(ID3Component, MusicLibraryTexts) {
    // The expected texts follow the file in declaration order and are filled by position, so a new
    // field has to be added to all rows. nullopt means the component must report no text.
    struct Case {
        const char* name;
        Bytes file;
        std::optional<std::u16string> track, disc, albumArtist, composer, date, encoder, compilation;
    };
    // In v2.3 the date is put together from three frames: TYER 2021, TDAT 0405 as day then month,
    // TIME 1030 as hour then minute, giving 2021-05-04T10:30. TSSE is preferred as the encoder and
    // TENC steps in without it. User text frames stand in for missing frames, with "ALBUM ARTIST"
    // and "albumartist" both accepted.
    const Case cases[] = {
        {"v2.3, date from TYER, TDAT and TIME",
         Tag(3).Frame("TRCK", Latin1Text("3/12")).Frame("TPOS", Latin1Text("1/2")).Frame("TPE2", Latin1Text("Band"))
             .Frame("TCOM", Utf16Text(u"Komponìst", false)).Frame("TYER", Latin1Text("2021"))
             .Frame("TDAT", Latin1Text("0405")).Frame("TIME", Latin1Text("1030")).Frame("TSSE", Latin1Text("LAME 3.100"))
             .Frame("TENC", Latin1Text("Someone")).Frame("TCMP", Latin1Text("1")).Build(),
         u"3/12", u"1/2", u"Band", u"Komponìst", u"2021-05-04T10:30", u"LAME 3.100", u"1"},
        {"v2.4, TENC as the encoder, user text frames",
         Tag(4).Frame("TRCK", Utf8Text("07")).Frame("TDRC", Utf8Text("2019-04-01")).Frame("TENC", Utf8Text("Encoder"))
             .Frame("TXXX", UserText("ALBUM ARTIST", "Various")).Frame("TXXX", UserText("COMPILATION", "0")).Build(),
         u"07", std::nullopt, u"Various", std::nullopt, u"2019-04-01", u"Encoder", u"0"},
        // ffmpeg writes the compilation flag of v2.4 tags as a user text
        // frame named like the frame, and the comment as one named "comment".
        {"ffmpeg's user text frames",
         Tag(4).Frame("TXXX", UserText("TCMP", "1")).Frame("TXXX", UserText("albumartist", "AA")).Build(),
         std::nullopt, std::nullopt, u"AA", std::nullopt, std::nullopt, std::nullopt, u"1"},
        {"v2.2 frames",
         Tag(2).Frame("TRK", Latin1Text("5")).Frame("TPA", Latin1Text("2/3")).Frame("TP2", Latin1Text("Old Band"))
             .Frame("TCM", Latin1Text("Writer")).Frame("TYE", Latin1Text("1999")).Frame("TSS", Latin1Text("tool"))
             .Frame("TCP", Latin1Text("1")).Build(),
         u"5", u"2/3", u"Old Band", u"Writer", u"1999", u"tool", u"1"},
        {"compilation text that is no number", Tag(3).Frame("TCMP", Latin1Text("maybe")).Frame("TIT2", Latin1Text("t")).Build(),
         std::nullopt, std::nullopt, std::nullopt, std::nullopt, std::nullopt, std::nullopt, std::nullopt},
    };
    for (const auto& c : cases) {
        // Fatal, because after a failed open the comparisons that follow would say nothing about
        // the row.
        ASSERT_TRUE(Open(c.file)) << c.name;
        EXPECT_EQ(Text(ZAN_ID3_TEXT_TRACK), c.track) << c.name;
        EXPECT_EQ(Text(ZAN_ID3_TEXT_DISC), c.disc) << c.name;
        EXPECT_EQ(Text(ZAN_ID3_TEXT_ALBUM_ARTIST), c.albumArtist) << c.name;
        EXPECT_EQ(Text(ZAN_ID3_TEXT_COMPOSER), c.composer) << c.name;
        EXPECT_EQ(Text(ZAN_ID3_TEXT_DATE), c.date) << c.name;
        EXPECT_EQ(Text(ZAN_ID3_TEXT_ENCODER), c.encoder) << c.name;
        EXPECT_EQ(Text(ZAN_ID3_TEXT_COMPILATION), c.compilation) << c.name;
    }
    // The original eight keep their answers: the year of the v2.3 date.
    ASSERT_TRUE(Open(cases[0].file));
    // The same file that answered the date with day and time above: the older index still gives
    // the bare year.
    EXPECT_EQ(Text(kYear), u"2021");
}

TEST_F(ID3Component, CommentFromAUserTextFrame) {
    ASSERT_TRUE(Open(Tag(3).Frame("TXXX", UserText("comment", "kept apart")).Build()));
    EXPECT_EQ(Text(kComment), u"kept apart");
    // A COMM frame wins over it.
    ASSERT_TRUE(Open(Tag(3).Frame("TXXX", UserText("comment", "user")).Frame("COMM", CommentBody("", "real")).Build()));
    EXPECT_EQ(Text(kComment), u"real");
}

TEST_F(ID3Component, PlugInStepRecordsTheFacts) {
    const Bytes file = Tag(4)
                           .Frame("TIT2", Utf8Text("Song"))
                           .Frame("TRCK", Utf8Text("3/12"))
                           .Frame("TPOS", Utf8Text("1/2"))
                           .Frame("TPE2", Utf8Text("Band"))
                           .Frame("TCOM", Utf8Text("Writer"))
                           .Frame("TDRC", Utf8Text("2021-05-04"))
                           .Frame("TSSE", Utf8Text("Lavf59.27.100"))
                           .Frame("TCMP", Utf8Text("1"))
                           .Frame("COMM", CommentBody("", "A comment"))
                           .Build();
    AttributeStore store;
    // One text can fill several attributes: "3/12" is split into track number and total, the date
    // also gives the year, and the comment is stored both as comment and as description.
    RunID3PlugInStep(component_, dir_.Write("facts.mp3", file).u16string(), store);
    EXPECT_EQ(store.GetU32(KeyTrackNumber), 3u);
    EXPECT_EQ(store.GetU32(KeyTrackTotal), 12u);
    EXPECT_EQ(store.GetU32(KeyDiscNumber), 1u);
    EXPECT_EQ(store.GetU32(KeyDiscTotal), 2u);
    EXPECT_EQ(StoredText(store, KeyAlbumArtist), u"Band");
    EXPECT_EQ(StoredText(store, KeyComposer), u"Writer");
    EXPECT_EQ(StoredText(store, KeyDate), u"2021-05-04");
    EXPECT_EQ(StoredText(store, KeyYear), u"2021");
    EXPECT_EQ(StoredText(store, KeyEncoder), u"Lavf59.27.100");
    EXPECT_EQ(StoredText(store, KeyComment), u"A comment");
    EXPECT_EQ(StoredText(store, KeyDescription), u"A comment");
    // The default of 9 tells a missing flag from a stored one.
    EXPECT_EQ(store.GetU32(KeyCompilation, 9), 1u);
}

TEST_F(ID3Component, HostileNumbersAndTexts) {
    struct Case {
        const char* track;
        uint32_t number, total;
    };
    // Nine digits fit into 32 bits, while 9999999999 is above 4294967295 and is dropped, not
    // wrapped. Without a number in front, the total is dropped as well: "none/12" gives 0 and 0.
    // Blanks around the numbers do no harm.
    const Case cases[] = {
        {"999999999/0", 999999999, 0},   // a total of 0 is no total
        {"9999999999", 0, 0},            // more digits than a number holds
        {"none/12", 0, 0},
        {" 4 / 7 ", 4, 7},
    };
    for (const auto& c : cases) {
        // A fresh store for each row keeps a number from the row before out of the result.
        AttributeStore store;
        RunID3PlugInStep(component_, dir_.Write("n.mp3", Tag(3).Frame("TIT2", Latin1Text("t")).Frame("TRCK", Latin1Text(c.track)).Build()).u16string(), store);
        EXPECT_EQ(store.GetU32(KeyTrackNumber), c.number) << c.track;
        EXPECT_EQ(store.GetU32(KeyTrackTotal), c.total) << c.track;
    }
    // A composer of 64 KB comes back cut to the step's buffer.
    AttributeStore store;
    RunID3PlugInStep(component_, dir_.Write("long.mp3", Tag(3).Frame("TCOM", Latin1Text(std::string(65536, 'c'))).Build()).u16string(), store);
    // 1023 characters and the terminator fill a buffer of 1024 units. A text that is too long is
    // shortened, not refused.
    EXPECT_EQ(StoredText(store, KeyComposer), std::u16string(1023, u'c'));
}

// A tag of many thousands of frames: the first 4096 are read (TagLib
// makes an object of each), the ones after them are not.
TEST_F(ID3Component, TagOfManyFramesIsCutAfterTheFirstFrames) {
    // The artist is frame 1 and the album frame 10002, well behind the limit. The tag still opens,
    // and what was read before the cut stays available.
    Tag many(3);
    many.Frame("TPE1", Latin1Text("first"));
    for (int i = 0; i < 10000; ++i) many.Frame("TIT3", Latin1Text("s"));
    many.Frame("TALB", Latin1Text("after the cut"));
    ASSERT_TRUE(Open(many.Build()));
    EXPECT_EQ(Text(kArtist), u"first");
    EXPECT_EQ(Text(kAlbum), std::nullopt);
    // Up to the cut every frame counts.
    Tag few(4);
    // 4000 filler frames make the album frame 4001, inside the limit of 4096, so its text must be
    // found.
    for (int i = 0; i < 4000; ++i) few.Frame("TIT3", Latin1Text("s"));
    few.Frame("TALB", Latin1Text("before the cut"));
    ASSERT_TRUE(Open(few.Build()));
    EXPECT_EQ(Text(kAlbum), u"before the cut");
}

// A component of the original contract: the library asks it for the eight
// original texts only, and takes only the comment as a fact.
TEST(ID3ComponentVersion1, OnlyTheOriginalTextsAreAsked) {
    // Points to a separate folder with a component made for the tests, which knows the first
    // version of the contract and nothing more.
    platform::OverrideModuleFolder((fs::path(ZAN_TEST_PLUGINS_DIR) / "id3_v1").u16string());
    {
        // The inner block ends the component's life before the folder override is cleared.
        platform::ID3TagComponent component;
        ASSERT_TRUE(component.Load());
        EXPECT_EQ(component.TextCount(), ZAN_ID3_TEXT_COUNT_V1);
        std::u16string text;
        // The track index lies beyond the eight texts of this component, so the binding has to
        // report failure.
        EXPECT_FALSE(component.GetText(ZAN_ID3_TEXT_TRACK, &text));
        AttributeStore store;
        // No file of this name is written. The texts come from the test component itself and carry
        // their index, which also pins the mapping: 0 is the title, 4 the comment, 7 the year.
        RunID3PlugInStep(component, u"any.mp3", store);
        EXPECT_EQ(StoredText(store, KeyTitle), u"v1 text 0");
        EXPECT_EQ(StoredText(store, KeyYear), u"v1 text 7");
        EXPECT_EQ(StoredText(store, KeyComment), u"v1 text 4");
        // The attributes must be absent, not empty or 0.
        for (uint32_t key : {KeyTrackNumber, KeyDiscNumber, KeyAlbumArtist, KeyComposer, KeyDate, KeyEncoder, KeyCompilation}) {
            EXPECT_EQ(store.FindValue(key), nullptr) << key;
        }
    }
    platform::OverrideModuleFolder(u"");
}

// ---- the raw object: results, cuts, reference count -----------------------

class ID3RawReader : public ID3Component {
protected:
    // Goes past the binding and fetches the factory from the module directly, to see result codes
    // and reference counts that the binding hides. The base class comes first because it sets the
    // folder from which ComponentPath() builds the path.
    void SetUp() override {
        ID3Component::SetUp();
        // A skip in the base SetUp returns from that function alone, so it has to be checked here
        // before the module is loaded.
        if (IsSkipped()) return;
        module_ = platform::LoadModule(platform::ComponentPath(u"PuxID3Parser.dll"));
        ASSERT_NE(module_, nullptr);
        create_ = reinterpret_cast<CreatePuxID3v2ParserFn>(platform::ModuleSymbol(module_, "CreatePuxID3v2Parser"));
        ASSERT_NE(create_, nullptr);
        void* object = nullptr;
        // The factory hands out the object with one reference, which belongs to reader_ until
        // TearDown.
        EXPECT_EQ(create_(&ZAN_IID_ID3TagReader, &object), 0);
        reader_ = static_cast<ID3TagReader*>(object);
        ASSERT_NE(reader_, nullptr);
    }
    // A result of 0 shows that the test gave back each reference it took. The object must be
    // released before the module is freed, because its code lives there. After a skipped SetUp
    // reader_ is still null.
    void TearDown() override {
        if (reader_ != nullptr) {
            EXPECT_EQ(reader_->Release(), 0u);
        }
        platform::FreeModule(module_);
        ID3Component::TearDown();
    }
    // Returns the component's own code, 0 for success, where Open() gives a bool. Both draw on the
    // same file counter and folder.
    uint32_t OpenRaw(const Bytes& bytes) {
        const std::u16string path = dir_.Write("raw" + std::to_string(n_++) + ".mp3", bytes).u16string();
        return reader_->OpenFile(reinterpret_cast<const zan_char*>(path.c_str()));
    }

    platform::ModuleHandle module_ = nullptr;
    CreatePuxID3v2ParserFn create_ = nullptr;
    ID3TagReader* reader_ = nullptr;
};

TEST_F(ID3RawReader, FactoryAndReferenceCount) {
    // Starts as a non-null value to show that a refused request sets it to null.
    void* object = reinterpret_cast<void*>(1);
    ZanGuid other = ZAN_IID_ID3TagReader;
    // One flipped bit in the last byte: the identifier has to be compared to its end.
    other.Data4[7] ^= 1;
    EXPECT_LT(create_(&other, &object), 0);
    EXPECT_EQ(object, nullptr);
    EXPECT_LT(create_(nullptr, &object), 0);
    EXPECT_LT(create_(&ZAN_IID_ID3TagReader, nullptr), 0);

    // The count runs 2 after AddRef, 3 after the successful QueryInterface, 3 still after the
    // refused one, then 2 and 1. The last reference is left for TearDown, which expects to reach
    // 0.
    EXPECT_EQ(reader_->AddRef(), 2u);
    void* same = nullptr;
    EXPECT_EQ(reader_->QueryInterface(&ZAN_IID_ID3TagReader, &same), 0u);
    EXPECT_EQ(same, reader_);
    EXPECT_EQ(reader_->QueryInterface(&other, &same), 0x81000001u);
    EXPECT_EQ(same, nullptr);
    EXPECT_EQ(reader_->Release(), 2u);
    EXPECT_EQ(reader_->Release(), 1u);
}

// The second version: the same object under the second identifier, from
// QueryInterface and from the factory.
TEST_F(ID3RawReader, SecondInterface) {
    void* second = nullptr;
    ASSERT_EQ(reader_->QueryInterface(&ZAN_IID_ID3TagReader2, &second), 0u);
    // Both identifiers lead to one address and one count, so the Release through the second
    // interface brings the count back to 1.
    EXPECT_EQ(second, reader_);
    auto* v2 = static_cast<ID3TagReader2*>(second);
    EXPECT_EQ(v2->GetTextCount(), ZAN_ID3_TEXT_COUNT_V2);
    EXPECT_EQ(v2->Release(), 1u);

    void* made = nullptr;
    ASSERT_EQ(create_(&ZAN_IID_ID3TagReader2, &made), 0);
    ASSERT_NE(made, nullptr);
    EXPECT_EQ(static_cast<ID3TagReader2*>(made)->GetTextCount(), ZAN_ID3_TEXT_COUNT_V2);
    // An object from the factory has a count of its own: this one is gone with its single
    // reference, while reader_ stays alive.
    EXPECT_EQ(static_cast<ID3TagReader2*>(made)->Release(), 0u);

    ASSERT_EQ(OpenRaw(Tag(3).Frame("TRCK", Latin1Text("3/12")).Build()), 0u);
    zan_char buffer[8];
    // The newer texts can be read through the first interface as well.
    EXPECT_EQ(reader_->GetText(ZAN_ID3_TEXT_TRACK, buffer, 8), 0u);
    EXPECT_EQ(std::u16string(reinterpret_cast<const char16_t*>(buffer)), u"3/12");
    // The count is one past the last valid index and gets its own error code, different from the
    // one for an absent text.
    EXPECT_EQ(reader_->GetText(ZAN_ID3_TEXT_COUNT_V2, buffer, 8), 0x81000002u);
}

TEST_F(ID3RawReader, TextResultsAndCuts) {
    ASSERT_EQ(OpenRaw(Tag(4).Frame("TIT2", Utf8Text("abcdefgh")).Frame("TALB", Utf8Text("ab\xf0\x9f\x8e\xb5")).Build()), 0u);
    zan_char buffer[8];
    // A marker value, so that a write behind the given size shows up.
    for (auto& c : buffer) c = 0x7777;
    // The size counts units with the terminator: 5 leaves room for "abcd" and a zero. A shortened
    // text is still reported as success.
    EXPECT_EQ(reader_->GetText(kTitle, buffer, 5), 0u);
    EXPECT_EQ(std::u16string(reinterpret_cast<const char16_t*>(buffer)), u"abcd");
    EXPECT_EQ(buffer[5], 0x7777);  // nothing written past the buffer size
    // A cut never splits a surrogate pair: "ab" and half of U+1F3B5 would fit.
    EXPECT_EQ(reader_->GetText(kAlbum, buffer, 4), 0u);
    EXPECT_EQ(std::u16string(reinterpret_cast<const char16_t*>(buffer)), u"ab");
    // Five units are just enough for two letters, the surrogate pair and the terminator; with four
    // the whole pair was left out.
    EXPECT_EQ(reader_->GetText(kAlbum, buffer, 5), 0u);
    EXPECT_EQ(std::u16string(reinterpret_cast<const char16_t*>(buffer)), u"ab\U0001F3B5");

    EXPECT_EQ(reader_->GetText(kArtist, buffer, 8), kFail);  // absent
    // Bad arguments are checked by sign alone: failure codes have the top bit set and are negative
    // once cast. A size of 0 fails because not even the terminator would fit.
    EXPECT_LT(static_cast<int32_t>(reader_->GetText(8, buffer, 8)), 0);
    EXPECT_LT(static_cast<int32_t>(reader_->GetText(kTitle, nullptr, 8)), 0);
    EXPECT_LT(static_cast<int32_t>(reader_->GetText(kTitle, buffer, 0)), 0);
}

TEST_F(ID3RawReader, PictureSizesAndShortBuffer) {
    const Bytes jpeg = JpegLike(100, 9);
    ASSERT_EQ(OpenRaw(Tag(3).Frame("APIC", PictureBody(3, jpeg)).Build()), 0u);
    // Without a buffer the call returns the full size, here 102, so a caller can ask first and
    // allocate then.
    EXPECT_EQ(reader_->GetPicture(nullptr, 0, nullptr), jpeg.size());
    uint8_t small[10] = {};
    uint32_t type = 0;
    // A short buffer receives the first bytes of the picture, and the result is the number copied,
    // not the size needed.
    EXPECT_EQ(reader_->GetPicture(small, sizeof(small), &type), 10u);
    EXPECT_EQ(Bytes(small, small + 10), Bytes(jpeg.begin(), jpeg.begin() + 10));
    EXPECT_EQ(type, 3u);
}

TEST_F(ID3RawReader, OpenFileFailures) {
    const std::u16string missing = dir_.path().u16string() + u"/missing.mp3";
    EXPECT_EQ(reader_->OpenFile(reinterpret_cast<const zan_char*>(missing.c_str())), kFail);
    // A path that exists but is a folder must fail like a missing file.
    EXPECT_EQ(reader_->OpenFile(reinterpret_cast<const zan_char*>(dir_.path().u16string().c_str())), kFail);
    EXPECT_EQ(reader_->OpenFile(nullptr), kFail);
    EXPECT_EQ(OpenRaw(Bytes{}), kFail);
    EXPECT_EQ(OpenRaw(Bytes(200, 0xFF)), kFail);  // MPEG frames, no tag

    // A good file, then a failing one: nothing of the first stays.
    ASSERT_EQ(OpenRaw(Tag(3).Frame("TIT2", Latin1Text("first")).Frame("APIC", PictureBody(3, JpegLike(20, 1))).Build()), 0u);
    // Four bytes have the mark and a version, but a tag header takes ten.
    EXPECT_EQ(OpenRaw(Ascii("ID3\x03")), kFail);
    zan_char buffer[16];
    // The failed open must have dropped the title and the picture of the first file, or a caller
    // would attach them to the second.
    EXPECT_EQ(reader_->GetText(kTitle, buffer, 16), kFail);
    EXPECT_EQ(reader_->GetPicture(nullptr, 0, nullptr), 0u);
}

// ---- damaged tags ---------------------------------------------------------------

TEST_F(ID3Component, DamagedSizes) {
    const Tag good = Tag(3).Frame("TIT2", Latin1Text("kept")).Frame("TALB", Latin1Text("second"));
    // 50 bytes: the header of 10, TIT2 with 15, TALB with 17 and the 8 bytes after the tag.
    // Cutting 12 from the end removes those 8 and the last four letters of "second", so TALB is
    // incomplete while TIT2 is whole.
    const Bytes whole = good.Build();
    struct Case {
        const char* name;
        Bytes file;
        bool opens;
        std::optional<std::u16string> title;
    };
    Bytes highBit = whole;
    // The size occupies bytes 6 to 9, so this spoils its second byte.
    highBit[7] |= 0x80;  // size byte with its top bit set: not syncsafe
    Bytes badVersion = whole;
    // Byte 3 holds the major version.
    badVersion[3] = 5;
    // TALB claims 0x7FFFFFFF bytes.
    Bytes overlong;
    {
        // The frame is put together by hand because Tag::Frame() writes the true size of a body.
        // After the size come two flag bytes, encoding 0 and one letter.
        Bytes body = Ascii("TALB");
        PutBE32(body, 0x7FFFFFFF);
        Append(body, Bytes{0, 0, 0, 'x'});
        Bytes t = Tag(3).Frame("TIT2", Latin1Text("kept")).Build();
        // The new frame has to follow TIT2 directly, inside the tag.
        t.resize(t.size() - 8);  // drop the MPEG bytes
        t.insert(t.end(), body.begin(), body.end());
        // The size leaves out the ten header bytes. TIT2 takes 15 and the new frame 12, so 27 is
        // written to bytes 6 to 9, seven bits in each. The tag itself is then consistent and just
        // the frame's claim is false.
        const uint32_t size = static_cast<uint32_t>(t.size() - 10);
        for (int i = 0; i < 4; ++i) t[6 + i] = static_cast<uint8_t>((size >> (21 - 7 * i)) & 0x7F);
        overlong = t;
    }
    // A size running past the end is cut to what is there, and frames before the damage keep their
    // texts. Faults in the header or extended header refuse the whole tag, as does an empty frame
    // in first place, even with a good one behind it. A frame with only its encoding byte yields
    // no text but does not stop the opening, and a dangling half unit of UTF-16 is dropped.
    const Case cases[] = {
        {"tag size beyond the file", Tag(3).Frame("TIT2", Latin1Text("kept")).SizeField(0x0FFFFFFF).Build(), true,
         u"kept"},
        {"tag cut inside the second frame", Bytes(whole.begin(), whole.end() - 12), true, u"kept"},
        {"frame size beyond the tag", overlong, true, u"kept"},
        {"size byte not syncsafe", highBit, false, std::nullopt},
        {"tag size 0", Tag(3).SizeField(0).Build(), false, std::nullopt},
        {"major version 5", badVersion, false, std::nullopt},
        {"header only", Bytes(whole.begin(), whole.begin() + 10), false, std::nullopt},
        {"v2.3 extended header larger than the tag",
         Tag(3).ExtendedHeader(Bytes{0xFF, 0xFF, 0xFF, 0xFF, 0, 0}).Frame("TIT2", Latin1Text("x")).Build(), false,
         std::nullopt},
        {"v2.4 extended header larger than the tag",
         Tag(4).ExtendedHeader(Bytes{0x7F, 0x7F, 0x7F, 0x7F, 1, 0}).Frame("TIT2", Latin1Text("x")).Build(), false,
         std::nullopt},
        {"v2.2 compression flag", Tag(2).Frame("TT2", Latin1Text("x")).Flags(0x40).Build(), false, std::nullopt},
        {"frame of size 0 first", Tag(3).Frame("TIT2", Bytes{}).Frame("TALB", Latin1Text("x")).Build(), false,
         std::nullopt},
        {"text frame of only an encoding byte", Tag(4).Frame("TIT2", Bytes{1}).Frame("TALB", Latin1Text("y")).Build(),
         true, std::nullopt},
        {"UTF-16 text of an odd length", Tag(3).Frame("TIT2", Bytes{1, 0xFF, 0xFE, 'a', 0, 'b'}).Build(), true, u"a"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(Open(c.file), c.opens) << c.name;
        // Checked after refused files too: these follow cases that gave "kept", so a title that
        // stayed behind would be noticed.
        EXPECT_EQ(Text(kTitle), c.title) << c.name;
    }
}

TEST(ID3ComponentMissing, LoadFailsSilentlyAndStepDoesNothing) {
    zantest::TempDir empty;
    // The folder exists but is empty, so Load() has nothing to find.
    platform::OverrideModuleFolder(empty.path().u16string());
    platform::ID3TagComponent component;
    EXPECT_FALSE(component.Load());
    EXPECT_FALSE(component.IsLoaded());
    // A file with a good tag, so the failure can only come from the missing component. The calls
    // on an unloaded component must return quietly.
    EXPECT_FALSE(component.OpenFile(MediaPath("id3v24_cover.mp3")));
    std::u16string text;
    EXPECT_FALSE(component.GetText(0, &text));
    uint32_t value = 5;
    EXPECT_TRUE(component.GetPicture(&value).empty());
    // Without a picture the type is left untouched.
    EXPECT_EQ(value, 5u);
    AttributeStore store;
    // The step has to accept an unloaded component and leave the store empty, as the parsers' own
    // tag reading does not depend on it.
    RunID3PlugInStep(component, MediaPath("id3v24_cover.mp3"), store);
    EXPECT_EQ(store.FindValue(KeyTitle), nullptr);
    EXPECT_EQ(store.FindValue(KeyPicture), nullptr);
    platform::OverrideModuleFolder(u"");
}

// A file named like the component that is not a loadable library: the
// binding fails quietly.
TEST(ID3ComponentMissing, BrokenComponentFileIsIgnored) {
    zantest::TempDir dir;
    // Both library names are written, so a broken file is in place whichever ending the platform
    // looks for.
    dir.Write("PuxID3Parser.so", Ascii("not a library"));
    dir.Write("PuxID3Parser.dll", Ascii("not a library"));
    platform::OverrideModuleFolder(dir.path().u16string());
    platform::ID3TagComponent component;
    EXPECT_FALSE(component.Load());
    platform::OverrideModuleFolder(u"");
}

}  // namespace
}  // namespace zan
