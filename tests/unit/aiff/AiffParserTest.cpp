// AIFF and AIFF-C: the 80-bit rate, compression types, text and ID3 chunks,
// and damaged forms.
#include <gtest/gtest.h>

#include "common/Harness.h"
#include "common/TestSupport.h"
#include "parsers/aiff/AiffParser.h"
#include "unit/tags/TagTestSupport.h"

namespace zan {
namespace {

using zantest::Bytes;

// An 80-bit extended value of an integer rate.
Bytes Extended(uint32_t rate) {
    // The highest set bit becomes the exponent. The loop stops at 0, so a rate of 0 gives no
    // negative exponent.
    int exponent = 31;
    while (exponent > 0 && (rate >> exponent) == 0) --exponent;
    // The format keeps the leading 1 explicit, so the value is shifted until that bit is bit 63.
    // For 8000 the highest bit is 12: the exponent field is 16383 + 12 = 0x400B and the mantissa
    // begins with 0xFA.
    const uint64_t mantissa = uint64_t{rate} << (63 - exponent);
    return Bytes().BE16(static_cast<uint16_t>(16383 + exponent)).BE64(mantissa);
}

Bytes Comm(uint16_t channels, uint32_t frames, uint16_t bits, uint32_t rate, const char* compression = nullptr,
           std::string_view name = "") {
    Bytes c = Bytes().BE16(channels).BE32(frames).BE16(bits).Append(Extended(rate));
    // Without a compression type the chunk keeps the 18 bytes of plain AIFF. AIFF-C adds the four
    // characters and a name with its length byte in front.
    if (compression != nullptr) c.Text(compression).U8(static_cast<uint8_t>(name.size())).Text(name);
    return c;
}

Bytes BeChunk(std::string_view id, const Bytes& payload) {
    Bytes b = Bytes().Text(id).BE32(static_cast<uint32_t>(payload.size())).Append(payload);
    // Chunks start at even offsets; the pad byte is not counted in the chunk's size.
    if (payload.size() & 1) b.U8(0);
    return b;
}

Bytes Form(std::string_view type, const Bytes& chunks) {
    // The size covers the four type characters and the chunks, but not FORM and the size field
    // itself, hence the + 4.
    return Bytes().Text("FORM").BE32(static_cast<uint32_t>(chunks.size() + 4)).Text(type).Append(chunks);
}

TEST(AiffParser, ExtendedRates) {
    for (uint32_t rate : {8000u, 11025u, 22050u, 44100u, 48000u, 96000u, 192000u, 2822400u}) {
        const Bytes e = Extended(rate);
        EXPECT_EQ(AiffParser::ExtendedToU32(e.data()), rate);
    }
    // Bytes left out of the braces are zero. The first value is 44100 with the sign bit set, the
    // second has the largest exponent and is infinite; neither can be a rate, and both give 0.
    const uint8_t negative[10] = {0xC0, 0x0E, 0xAC, 0x44};
    const uint8_t huge[10] = {0x7F, 0xFF, 0x80};
    EXPECT_EQ(AiffParser::ExtendedToU32(negative), 0u);
    EXPECT_EQ(AiffParser::ExtendedToU32(huge), 0u);
}

struct CodecCase {
    const char* form;
    const char* compression;
    uint16_t bits;
    const char* name;
    uint32_t codecId;
    uint32_t durationMs;
    uint32_t bitRate;
};

// The plain AIFF cases have a null compression, which must not be streamed as a string.
void PrintTo(const CodecCase& c, std::ostream* os) { *os << c.form << " " << (c.compression ? c.compression : "-"); }

class AiffCodecs : public ::testing::TestWithParam<CodecCase> {};

TEST_P(AiffCodecs, NamedAndTimed) {
    const CodecCase& c = GetParam();
    // 16000 frames (packets for ima4) at 8 kHz, mono; 2000 bytes of sound.
    const Bytes chunks = Bytes()
                             .Append(BeChunk("COMM", Comm(1, 16000, c.bits, 8000, c.compression, "named")))
                             .Append(BeChunk("SSND", Bytes().Zeros(8).Zeros(2000)));
    const auto aiff = zantest::Load<AiffParser>(Form(c.form, chunks));
    ASSERT_TRUE(aiff.ok());
    EXPECT_EQ(aiff.CodecName(0), c.name);
    EXPECT_EQ(aiff.Format(0).codecId, c.codecId);
    EXPECT_EQ(aiff.Duration(), c.durationMs);
    EXPECT_EQ(aiff.U32(KeyAudioBitRate), c.bitRate);
    EXPECT_EQ(aiff.U32(KeyMediaType), MediaAiff);
}

// 16000 frames at 8 kHz last 2000 ms. PCM rates come from the fields, as in 16 x 8000 = 128000,
// although 2000 bytes of sound are far too few for that; uLaw and the unknown type use the sound's
// size, 2000 x 8 / 2 s = 8000. For ima4, 16000 x 64 frames last 128 s, so the same bytes give 125
// bit/s. The unknown type gets codec id 0 and the name stored in COMM.
INSTANTIATE_TEST_SUITE_P(
    Types, AiffCodecs,
    ::testing::Values(CodecCase{"AIFF", nullptr, 16, "16-bit Big Endian", 0x100020, 2000, 128000},
                      CodecCase{"AIFF", nullptr, 8, "PCM", 0x100001, 2000, 64000},
                      CodecCase{"AIFF", nullptr, 32, "32-bit Integer", 0x100025, 2000, 256000},
                      CodecCase{"AIFC", "sowt", 16, "16-bit Little Endian", 0x100021, 2000, 128000},
                      CodecCase{"AIFC", "fl32", 32, "32-bit Floating point", 0x100022, 2000, 256000},
                      CodecCase{"AIFC", "FL64", 64, "64-bit Floating point", 0x100023, 2000, 512000},
                      CodecCase{"AIFC", "ulaw", 16, "uLaw 2:1", 0x10000B, 2000, 8000},
                      // A packet of ima4 holds 64 frames.
                      CodecCase{"AIFC", "ima4", 16, "IMA 4:1", 0x100028, 128000, 125},
                      CodecCase{"AIFC", "zzzz", 16, "named", 0, 2000, 8000}));

TEST(AiffParser, TextChunksAndId3) {
    // The album is in the tag alone, which proves that the chunk was read, while the title is in
    // NAME as well. ANNO has three bytes: without stepping over its pad byte, the chunks after it
    // would be read one byte off.
    const Bytes id3 = zantest::Id3v23Tag(Bytes()
                                             .Append(zantest::Id3v23Frame("TIT2", zantest::Id3Latin1("Id3 Title")))
                                             .Append(zantest::Id3v23Frame("TALB", zantest::Id3Latin1("Id3 Album"))));
    const Bytes chunks = Bytes()
                             .Append(BeChunk("COMM", Comm(2, 44100, 16, 44100)))
                             .Append(BeChunk("NAME", Bytes().Text("Name Title")))
                             .Append(BeChunk("AUTH", Bytes().Text("Author")))
                             .Append(BeChunk("ANNO", Bytes().Text("odd")))
                             .Append(BeChunk("SSND", Bytes().Zeros(8)))
                             .Append(BeChunk("ID3 ", id3));
    const auto aiff = zantest::Load<AiffParser>(Form("AIFF", chunks));
    ASSERT_TRUE(aiff.ok());
    EXPECT_EQ(aiff.Text(KeyTitle), "Name Title") << "the first title met";
    EXPECT_EQ(aiff.Text(KeyArtist), "Author");
    EXPECT_EQ(aiff.Text(KeyDescription), "odd");
    EXPECT_EQ(aiff.Text(KeyAlbum), "Id3 Album") << "the ID3 chunk after the sound is read";
    EXPECT_EQ(aiff.Duration(), 1000u);
}

TEST(AiffParser, DamagedForms) {
    const Bytes comm = BeChunk("COMM", Comm(1, 8000, 16, 8000));
    EXPECT_FALSE(zantest::Load<AiffParser>(Form("AIFX", comm)).ok());
    EXPECT_FALSE(zantest::Load<AiffParser>(Form("AIFF", BeChunk("SSND", Bytes().Zeros(8)))).ok()) << "no COMM";
    // A FORM size of 0 (a writer that could not seek back): the chunks run
    // to the end of the file.
    const auto zero = zantest::Load<AiffParser>(Form("AIFF", comm).PutBE32(4, 0));
    // PutBE32 overwrote the size field behind FORM; the 8000 frames at 8 kHz are still found.
    ASSERT_TRUE(zero.ok());
    EXPECT_EQ(zero.Duration(), 1000u);
    // A chunk that claims 4 GB.
    const auto big = zantest::Load<AiffParser>(Form("AIFF", Bytes().Text("SSND").BE32(0xFFFFFFFFu).Zeros(16).Append(comm)));
    // The huge size must not wrap to a small step: COMM lies inside the claimed chunk and is not
    // found, so there is nothing to describe.
    EXPECT_FALSE(big.ok());
    // COMM cut inside the rate.
    EXPECT_FALSE(zantest::Load<AiffParser>(Form("AIFF", Bytes().Text("COMM").BE32(18).Zeros(12))).ok());
}

}  // namespace
}  // namespace zan
