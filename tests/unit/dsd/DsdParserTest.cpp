// DSD stream files and DSDIFF files.
#include <gtest/gtest.h>

#include "common/Harness.h"
#include "parsers/dsd/DffParser.h"
#include "parsers/dsd/DsfParser.h"
#include "unit/tags/TagTestSupport.h"

namespace zan {
namespace {

using zantest::Bytes;

// Builds DSF and DSDIFF files in memory and checks the format, playing time and tags that
// DsfParser and DffParser report. Dsf writes a little-endian file in one go, with one 4096-byte
// block per channel and an optional tag at the end. The DSDIFF side nests big-endian chunks:
// BeChunk wraps each payload, Prop gathers the sound properties and Dff adds the outer form. The
// refusal tests then bend single fields or leave chunks out.
Bytes Dsf(uint32_t channels, uint32_t rate, uint64_t samples, const Bytes& tag) {
    Bytes b;
    const uint64_t dataBytes = 4096 * channels;
    // The tag starts after the 28-byte DSD chunk, the 52-byte fmt chunk, the 12-byte data header
    // and the sound; 0 means there is no tag.
    const uint64_t metadata = tag.empty() ? 0 : 28 + 52 + 12 + dataBytes;
    b.Text("DSD ").LE64(28).LE64(metadata + tag.size()).LE64(metadata);
    b.Text("fmt ").LE64(52).LE32(1).LE32(0).LE32(2).LE32(channels).LE32(rate).LE32(1).LE64(samples).LE32(4096).LE32(0);
    b.Text("data").LE64(12 + dataBytes).Fill(dataBytes, 0x69).Append(tag);
    return b;
}

Bytes BeChunk(std::string_view id, const Bytes& payload) {
    Bytes b = Bytes().Text(id).BE64(payload.size()).Append(payload);
    // Chunks start at even offsets, so an odd payload gets a pad byte that its size field does not
    // count: the 9 bytes of DITI below take up 10.
    if (payload.size() & 1) b.U8(0);
    return b;
}

// The form size covers the four bytes of the form type as well as the chunks.
Bytes Dff(const Bytes& chunks) { return Bytes().Text("FRM8").BE64(chunks.size() + 4).Text("DSD ").Append(chunks); }

Bytes Prop(uint32_t rate, uint16_t channels, const char* compression) {
    return BeChunk("PROP", Bytes().Text("SND ").Append(BeChunk("FS  ", Bytes().BE32(rate)))
                               .Append(BeChunk("CHNL", Bytes().BE16(channels).Zeros(4u * channels)))
                               .Append(BeChunk("CMPR", Bytes().Text(compression).U8(0))));
}

TEST(DsfParser, FormatDurationAndTag) {
    const Bytes tag = zantest::Id3v23Tag(zantest::Id3v23Frame("TIT2", zantest::Id3Latin1("Dsf Song")));
    const auto dsf = zantest::Load<DsfParser>(Dsf(2, 5644800, 5644800 * 2, tag));
    ASSERT_TRUE(dsf.ok());
    EXPECT_EQ(dsf.U32(KeyMediaType), MediaDsf);
    // The time comes from the sample count in fmt, 2 x 5644800 at 5644800 Hz; the 8192 bytes of
    // sound present would last under 6 ms.
    EXPECT_EQ(dsf.Duration(), 2000u);
    EXPECT_EQ(dsf.Format(0).format.audio.samplesPerSec, 5644800u);
    EXPECT_EQ(dsf.Format(0).format.audio.bitsPerSample, 1u);
    EXPECT_EQ(dsf.U32(KeyAudioBitRate), 11289600u);
    EXPECT_EQ(dsf.CodecName(0), "DSD");
    EXPECT_EQ(dsf.Text(KeyTitle), "Dsf Song");
}

TEST(DsfParser, Refuses) {
    Bytes wrongSize = Dsf(2, 2822400, 100, {});
    // Offset 4 holds the low half of the first chunk's size, which has to be 28.
    wrongSize.PutLE32(4, 29);
    EXPECT_FALSE(zantest::Load<DsfParser>(wrongSize).ok());
    EXPECT_FALSE(zantest::Load<DsfParser>(Dsf(0, 2822400, 100, {})).ok()) << "no channels";
    // A tag pointer past the file and one inside the headers are not followed.
    Bytes pointer = Dsf(1, 2822400, 100, {});
    // Offset 20 holds the low half of the tag pointer; the high half stays 0, so this points
    // almost 4 GiB into a file of a few kilobytes.
    pointer.PutLE32(20, 0xFFFFFFF0u);
    EXPECT_TRUE(zantest::Load<DsfParser>(pointer).ok());
    pointer.PutLE32(20, 8);
    EXPECT_TRUE(zantest::Load<DsfParser>(pointer).ok());
    // At 1 Hz this count is far more milliseconds than 32 bits hold, so the duration stops at the
    // maximum instead of wrapping.
    EXPECT_EQ(zantest::Load<DsfParser>(Dsf(1, 1, UINT64_MAX, {})).Duration(), UINT32_MAX);
}

TEST(DffParser, DsdAndDst) {
    const Bytes diin = BeChunk("DIIN", Bytes().Append(BeChunk("DIAR", Bytes().BE32(4).Text("Band")))
                                           .Append(BeChunk("DITI", Bytes().BE32(5).Text("Songs"))));
    const auto dsd = zantest::Load<DffParser>(Dff(Bytes().Append(BeChunk("FVER", Bytes().BE32(0x01050000)))
                                                      .Append(Prop(2822400, 2, "DSD "))
                                                      .Append(BeChunk("DSD ", Bytes().Zeros(2 * 352800)))
                                                      .Append(diin)));
    ASSERT_TRUE(dsd.ok());
    EXPECT_EQ(dsd.U32(KeyMediaType), MediaDsdiff);
    // 352800 bytes a channel are 2822400 one-bit samples, one second at this rate.
    EXPECT_EQ(dsd.Duration(), 1000u);
    EXPECT_EQ(dsd.Text(KeyArtist), "Band");
    EXPECT_EQ(dsd.Text(KeyTitle), "Songs");
    // DST: 75 frames a second.
    const Bytes dstChunk = BeChunk("DST ", BeChunk("FRTE", Bytes().BE32(150).BE16(75)));
    const auto dst = zantest::Load<DffParser>(Dff(Bytes().Append(Prop(2822400, 6, "DST ")).Append(dstChunk)));
    ASSERT_TRUE(dst.ok());
    EXPECT_EQ(dst.CodecName(0), "DST");
    // 150 frames at 75 a second, taken from FRTE alone, as the chunk holds no sound frames.
    EXPECT_EQ(dst.Duration(), 2000u);
    EXPECT_EQ(dst.Format(0).format.audio.channels, 6u);
}

TEST(DffParser, Refuses) {
    EXPECT_FALSE(zantest::Load<DffParser>(Dff(BeChunk("DSD ", Bytes().Zeros(8)))).ok()) << "no PROP";
    EXPECT_FALSE(zantest::Load<DffParser>(Dff(Prop(0, 2, "DSD "))).ok()) << "rate 0";
    Bytes huge = Dff(Bytes().Append(Prop(2822400, 2, "DSD ")));
    // Added to its offset, this size would wrap round 64 bits; the file must still load from its
    // PROP chunk.
    huge.Text("DSD ").BE64(0xFFFFFFFFFFFFFFF0ull).Zeros(10);
    EXPECT_TRUE(zantest::Load<DffParser>(huge).ok()) << "a sound chunk longer than the file";
}

}  // namespace
}  // namespace zan
