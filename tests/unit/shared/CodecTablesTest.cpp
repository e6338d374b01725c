// Codec naming: WAVE format tags, four-character codes, codec ids.
#include <gtest/gtest.h>

#include <ostream>

#include <string>

#include "io/CodecTables.h"
#include "io/Readers.h"

namespace zan {
namespace {

// Checks the lookups that turn WAVE tags and four-character codes into names and codec ids, and
// codec ids back into names. Two parameterized suites push each table row through a name lookup
// and an id lookup, so the two answers for one input are pinned together. The plain tests at the
// end cover the id-to-name direction and then join both directions over the whole tag range. The
// lookups treat a missing entry differently: a tag gives "Unknown", a code gives its own
// characters, and an id gives a null pointer.
struct TagCase {
    uint16_t tag;
    const char16_t* name;
    // 0 where the tag has no entry; the name is then "Unknown".
    uint32_t codecId;
};

// GoogleTest finds this through the argument's namespace, so it has to stay beside TagCase;
// without it a failing row is shown as raw bytes. The stream is set back to decimal because
// GoogleTest goes on writing to it.
void PrintTo(const TagCase& c, std::ostream* os) { *os << "tag 0x" << std::hex << c.tag << std::dec; }

class WaveTags : public ::testing::TestWithParam<TagCase> {};

TEST_P(WaveTags, NameAndId) {
    const TagCase& c = GetParam();
    // c.name is a bare pointer. Wrapping the other side in a string makes this compare text; two
    // pointers would compare addresses.
    EXPECT_EQ(std::u16string(WaveTagName(c.tag)), c.name) << std::hex << c.tag;
    EXPECT_EQ(WaveTagCodecId(c.tag), c.codecId) << std::hex << c.tag;
}

// Every row, with both ends of the ranges and a neighbour just outside.
INSTANTIATE_TEST_SUITE_P(
    Table, WaveTags,
    ::testing::Values(TagCase{0x0000, u"Unknown", 0}, TagCase{0x0001, u"PCM", 0x100001},
                      TagCase{0x0002, u"ADPCM", 0x100003}, TagCase{0x0011, u"ADPCM", 0x100003},
                      TagCase{0x0045, u"ADPCM", 0x100003}, TagCase{0x0006, u"aLaw", 0x10000C},
                      TagCase{0x0007, u"uLaw", 0x10000B}, TagCase{0x0022, u"DSP TrueSpeech", 0x10000E},
                      TagCase{0x0031, u"GSM610", 0x10000D}, TagCase{0x0050, u"MPEG", 0x100008},
                      TagCase{0x0055, u"MPEG Layer-3", 0x100007}, TagCase{0x00FF, u"AAC", 0x100010},
                      TagCase{0x2006, u"AAC", 0x100010}, TagCase{0x2007, u"AAC", 0x100010},
                      TagCase{0x0130, u"Real", 0x10001B}, TagCase{0x0270, u"Real", 0x10001B},
                      TagCase{0x2002, u"Real", 0x10001B}, TagCase{0x2004, u"Real", 0x10001B},
                      TagCase{0x0160, u"Windows Media Audio", 0x100016},
                      TagCase{0x0161, u"Windows Media Audio", 0x100017},
                      TagCase{0x0162, u"Windows Media Audio V9 Professional", 0x100018},
                      TagCase{0x0163, u"Windows Media Audio V9 Lossless", 0x100019},
                      TagCase{0x0215, u"DV", 0x10000F}, TagCase{0x0216, u"DV", 0x10000F},
                      TagCase{0x2000, u"AC3", 0x100015}, TagCase{0x2005, u"AC3", 0x100015},
                      TagCase{0x566F, u"Vorbis", 0x10001A}, TagCase{0x674F, u"Vorbis", 0x10001A},
                      TagCase{0x6751, u"Vorbis", 0x10001A}, TagCase{0x676F, u"Vorbis", 0x10001A},
                      TagCase{0x6771, u"Vorbis", 0x10001A},
                      // Just outside the ranges, and tags nobody lists.
                      TagCase{0x2001, u"Unknown", 0}, TagCase{0x2008, u"Unknown", 0},
                      TagCase{0x6752, u"Unknown", 0}, TagCase{0x676E, u"Unknown", 0},
                      TagCase{0x0003, u"Unknown", 0}, TagCase{0x1234, u"Unknown", 0},
                      TagCase{0xFFFF, u"Unknown", 0}));

// The four-character code as ReadLE32 gives it for the bytes in file order.
uint32_t Code(const char (&s)[5]) { return FourCCLE(s); }
// Takes the bytes as numbers, first file byte lowest, for codes holding zero or high bytes: 'm',
// 's', 0, 0x55 gives 0x5500736D. The casts come before the shifts because a byte of 0x80 or more,
// promoted to int, would not fit when shifted by 24.
uint32_t Code(uint8_t a, uint8_t b, uint8_t c, uint8_t d) {
    return a | (uint32_t{b} << 8) | (uint32_t{c} << 16) | (uint32_t{d} << 24);
}

// For a code without an entry, name is the text made from its own bytes and codecId is 0.
struct FourccCase {
    uint32_t code;
    const char16_t* name;
    uint32_t codecId;
};

// Prints the number, so the characters appear in reverse of file order: 'm', 's', 0, 0x55 shows as
// 0x5500736d.
void PrintTo(const FourccCase& c, std::ostream* os) { *os << "code 0x" << std::hex << c.code << std::dec; }

class Fourccs : public ::testing::TestWithParam<FourccCase> {};

TEST_P(Fourccs, NameAndId) {
    const FourccCase& c = GetParam();
    EXPECT_EQ(FourccName(c.code), c.name) << std::hex << c.code;
    EXPECT_EQ(FourccCodecId(c.code), c.codecId) << std::hex << c.code;
}

// In the rows starting 'm', 's', 0, the last byte matches a WAVE tag from the suite above: 0x55
// gives the same name and id as tag 0x0055. 0x56 has no such match, so it falls back to its text,
// which stops at the zero byte and leaves "ms". In the last row 0x80 becomes the euro sign, as in
// Windows-1252; Latin-1 would give a control character. Trailing spaces, as in "rle ", are part of
// the code.
INSTANTIATE_TEST_SUITE_P(
    Table, Fourccs,
    ::testing::Values(FourccCase{Code("XVID"), u"XviD", 0x10018},
                      // Case matters: an unlisted code gives its own characters.
                      FourccCase{Code("xvid"), u"xvid", 0},
                      // RV10 is named "Real" but carries the H.263 id.
                      FourccCase{Code("RV10"), u"Real", 0x1000C}, FourccCase{Code("RV40"), u"Real", 0x1000B},
                      FourccCase{Code("avc1"), u"H.264", 0x10001}, FourccCase{Code("dvca"), u"DV", 0x10000F},
                      FourccCase{Code("dvsd"), u"DV", 0x10004}, FourccCase{Code("DVR "), u"MPEG-2", 0x1000A},
                      FourccCase{Code("rle "), u"Apple Animation", 0x10010},
                      FourccCase{Code(0, 0, 0, 0), u"Uncompressed RGB", 0x10020},
                      FourccCase{Code(1, 0, 0, 0), u"RLE RGB", 0x10021},
                      FourccCase{Code(2, 0, 0, 0), u"RLE RGB", 0x10021},
                      FourccCase{Code('m', 's', 0, 0x02), u"ADPCM", 0x100003},
                      FourccCase{Code('m', 's', 0, 0x11), u"ADPCM", 0x100003},
                      FourccCase{Code('m', 's', 0, 0x55), u"MPEG Layer-3", 0x100007},
                      FourccCase{Code(".mp3"), u"MPEG Layer-3", 0x100007},
                      FourccCase{Code("raw "), u"PCM", 0x100001}, FourccCase{Code("alaw"), u"aLaw 2:1", 0x10000C},
                      FourccCase{Code("twos"), u"16-bit Big Endian", 0x100020},
                      FourccCase{Code("ima4"), u"IMA 4:1", 0x100028},
                      // Unlisted: the bytes up to the first zero byte, single-byte text.
                      FourccCase{Code('a', 'b', 0, 'c'), u"ab", 0}, FourccCase{Code(3, 0, 0, 0), u"\x03", 0},
                      FourccCase{Code('m', 's', 0, 0x56), u"ms", 0},
                      FourccCase{Code(0xE9, 't', 'e', 0x80), u"\u00E9te\u20AC", 0}));

// Id 0 is a real entry named "Unknown", while an id in a gap has no name at all, so a caller has
// to handle null separately. Names here can differ from those of the tag table: 0x100007 is
// "MPEG-1 Layer-3" here but "MPEG Layer-3" for tag 0x0055.
TEST(CodecIdNames, KnownUnknownAndGaps) {
    EXPECT_EQ(std::u16string(CodecIdName(0)), u"Unknown");
    EXPECT_EQ(std::u16string(CodecIdName(0x100017)), u"Windows Media Audio");
    EXPECT_EQ(std::u16string(CodecIdName(0x100007)), u"MPEG-1 Layer-3");
    EXPECT_EQ(std::u16string(CodecIdName(0x10030)), u"Windows Media Video 9 Advanced Profile");
    EXPECT_EQ(std::u16string(CodecIdName(0x100040)), u"ACELP.net");
    // Some of these sit right beside named ids, such as 0x1002F before 0x10030 and 0x100041 after
    // 0x100040, to catch a range that is one too wide.
    for (uint32_t gap : {0x10000u, 0x1001Au, 0x1001Fu, 0x1002Au, 0x1002Fu, 0x10032u, 0x100000u, 0x100038u,
                         0x10003Au, 0x100041u, 0xFFFFFFFFu}) {
        EXPECT_EQ(CodecIdName(gap), nullptr) << std::hex << gap;
    }
}

// Every codec id that a WAVE tag yields can be named back by GetCodecName.
TEST(CodecIdNames, EveryWaveTagIdHasAName) {
    // The counter is wider than a tag on purpose: a uint16_t would wrap from 0xFFFF to 0 and the
    // loop would never end.
    for (uint32_t tag = 0; tag <= 0xFFFF; ++tag) {
        const uint32_t id = WaveTagCodecId(static_cast<uint16_t>(tag));
        // Tags without an entry yield id 0 and pass through its "Unknown" name. A tag given a new
        // id that has no name fails here, and ASSERT stops at the first one.
        ASSERT_NE(CodecIdName(id), nullptr) << std::hex << tag;
    }
}

}  // namespace
}  // namespace zan
