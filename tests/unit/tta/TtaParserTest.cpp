// TrueAudio headers and tags.
#include <gtest/gtest.h>

#include "common/Harness.h"
#include "parsers/tta/TtaParser.h"
#include "unit/tags/TagTestSupport.h"

namespace zan {
namespace {

using zantest::Bytes;

// Writes a 22-byte TrueAudio header from chosen fields and checks which values TtaParser accepts
// and what it derives from them. One test puts an ID3v2 tag before the header and an APE tag after
// the frames to see which tag wins; the other feeds broken headers and one extreme length.
Bytes Header(uint16_t format, uint16_t channels, uint16_t bits, uint32_t rate, uint32_t samples) {
    return Bytes().Text("TTA1").LE16(format).LE16(channels).LE16(bits).LE32(rate).LE32(samples).LE32(0);
}

TEST(TtaParser, HeaderTagsAndLeadingId3v2) {
    const Bytes id3 = zantest::Id3v23Tag(zantest::Id3v23Frame("TPE1", zantest::Id3Latin1("Id3 Artist")));
    const Bytes ape = zantest::ApeTagBytes({zantest::ApeText("Title", "Tta Song"), zantest::ApeText("Artist", "Ape Artist")});
    const auto tta = zantest::Load<TtaParser>(Bytes().Append(id3).Append(Header(1, 2, 24, 96000, 192000)).Zeros(500).Append(ape));
    ASSERT_TRUE(tta.ok());
    EXPECT_EQ(tta.U32(KeyMediaType), MediaTrueAudio);
    EXPECT_EQ(tta.Duration(), 2000u);
    EXPECT_EQ(tta.Format(0).format.audio.bitsPerSample, 24u);
    EXPECT_EQ(tta.Format(0).codecId, 0x10002Eu);
    EXPECT_EQ(tta.Text(KeyTitle), "Tta Song");
    EXPECT_EQ(tta.Text(KeyArtist), "Id3 Artist") << "the leading tag is read first";
    // The header's 22 bytes and the 500 after it make 522, and 522 * 8 bits over 2 s is 2088.
    EXPECT_EQ(tta.U32(KeyAudioBitRate), 2088u) << "header and frames, not the tags";
}

TEST(TtaParser, Refuses) {
    EXPECT_FALSE(zantest::Load<TtaParser>(Header(0, 2, 16, 44100, 1)).ok()) << "format 0";
    EXPECT_FALSE(zantest::Load<TtaParser>(Header(4, 2, 16, 44100, 1)).ok()) << "format 4";
    EXPECT_FALSE(zantest::Load<TtaParser>(Header(1, 0, 16, 44100, 1)).ok()) << "no channels";
    EXPECT_FALSE(zantest::Load<TtaParser>(Header(1, 2, 16, 0, 1)).ok()) << "no rate";
    EXPECT_FALSE(zantest::Load<TtaParser>(Bytes().Text("TTA1").LE16(1)).ok()) << "cut";
    // 4294967295 samples at 1 Hz do not fit 32 bits as milliseconds, so the duration stops at the
    // largest value.
    EXPECT_EQ(zantest::Load<TtaParser>(Header(1, 2, 16, 1, 0xFFFFFFFFu)).Duration(), UINT32_MAX);
}

}  // namespace
}  // namespace zan
