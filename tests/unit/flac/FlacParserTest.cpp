// FLAC files: STREAMINFO, Vorbis comments, pictures, a leading ID3v2 tag,
// and the files that are not FLAC or are damaged.
#include <gtest/gtest.h>

#include "common/Harness.h"
#include "parsers/flac/FlacParser.h"
#include "unit/tags/TagTestSupport.h"

namespace zan {
namespace {

using zantest::Bytes;

// STREAMINFO of rate, channels, bits and total samples.
Bytes StreamInfo(uint32_t rate, uint32_t channels, uint32_t bits, uint64_t samples) {
    // The fields sit in one big-endian 64-bit word: 20 bits of rate from bit 44, 3 bits of
    // channels minus one from 41, 5 bits of sample size minus one from 36, then 36 bits of sample
    // count. Nothing is masked, so channels and bits must be at least 1 and samples below 2^36, or
    // a value spills into its neighbour.
    const uint64_t packed = (uint64_t{rate} << 44) | (uint64_t{channels - 1} << 41) | (uint64_t{bits - 1} << 36) | samples;
    // Adds up to the fixed 34 bytes: 2 + 2 block sizes, 3 + 3 frame sizes (0 is unknown), 8
    // packed, 16 of MD5.
    return Bytes().BE16(4096).BE16(4096).BE24(0).BE24(0).BE64(packed).Zeros(16);
}

// The top bit of the type byte marks the last metadata block; leave it clear when another block is
// appended after this one.
Bytes Block(uint8_t type, const Bytes& payload, bool last = false) {
    return Bytes().U8(static_cast<uint8_t>(type | (last ? 0x80 : 0))).BE24(static_cast<uint32_t>(payload.size())).Append(payload);
}

Bytes Flac(const Bytes& blocks) { return Bytes().Text("fLaC").Append(blocks); }

TEST(FlacParser, StreamInfoGivesFormatAndDuration) {
    // 336000 samples at 96000 Hz are 3.5 s; the filler after the last block counts as audio, 8000
    // bits / 3.5 s = 2285.7, cut to 2285.
    const Bytes file = Flac(Block(0, StreamInfo(96000, 6, 24, 96000 * 3 + 48000), true)).Fill(1000, 0x5A);
    const auto flac = zantest::Load<FlacParser>(file);
    ASSERT_TRUE(flac.ok());
    EXPECT_EQ(flac.U32(KeyMediaType), MediaFlac);
    EXPECT_EQ(flac.Duration(), 3500u);
    EXPECT_EQ(flac.Format(0).format.audio.channels, 6u);
    EXPECT_EQ(flac.Format(0).format.audio.samplesPerSec, 96000u);
    EXPECT_EQ(flac.Format(0).format.audio.bitsPerSample, 24u);
    EXPECT_EQ(flac.Format(0).codecId, 0x10002Cu);
    EXPECT_EQ(flac.CodecName(0), "FLAC");
    // 1000 bytes of frames over 3.5 s.
    EXPECT_EQ(flac.U32(KeyAudioBitRate), 2285u);
    EXPECT_EQ(flac.Stream(0).format.audio.bitRate, 0u) << "the bit rate is a field of the format record";
}

TEST(FlacParser, CommentsPicturesAndLeadingId3v2) {
    // The back cover (type 4) comes first in the file, so the front cover (type 3) must win by its
    // type and not by its position.
    const auto back = zantest::PictureBytes(3), front = zantest::PictureBytes(8);
    const Bytes blocks = Bytes()
                             .Append(Block(0, StreamInfo(44100, 2, 16, 44100)))
                             .Append(Block(4, zantest::VorbisCommentBlock("ref", {"TITLE=Song", "ARTIST=Band", "ARTIST=Second",
                                                                                   "DATE=1999-12-31", "GENRE=Jazz"})))
                             .Append(Block(6, zantest::FlacPicturePayload(4, back)))
                             .Append(Block(6, zantest::FlacPicturePayload(3, front)))
                             .Append(Block(1, Bytes().Zeros(64), true));
    // The album stands only in the ID3v2 tag, which shows that the tag is read as well as skipped
    // to reach the marker.
    const Bytes id3 = zantest::Id3v23Tag(zantest::Id3v23Frame("TALB", zantest::Id3Latin1("Id3 Album")), 10);
    const auto flac = zantest::Load<FlacParser>(Bytes().Append(id3).Append(Flac(blocks)));
    ASSERT_TRUE(flac.ok());
    EXPECT_EQ(flac.Text(KeyTitle), "Song");
    EXPECT_EQ(flac.Text(KeyArtist), "Band") << "the first value of a field";
    // Only the year of DATE=1999-12-31 is kept.
    EXPECT_EQ(flac.Text(KeyYear), "1999");
    EXPECT_EQ(flac.Text(KeyAlbum), "Id3 Album");
    EXPECT_EQ(flac.Blob(KeyPicture), front);
    EXPECT_EQ(flac.U32(KeyPictureValue), 3u);
}

TEST(FlacParser, RefusesWhatIsNotAStream) {
    const Bytes info = Block(0, StreamInfo(44100, 2, 16, 1000), true);
    // The cut case rewrites the block header at offset 4: still last and type 0, but with a length
    // of 16 instead of 34.
    const std::vector<std::pair<const char*, Bytes>> cases = {
        {"no marker", Bytes().Text("fLaX").Append(info)},
        {"STREAMINFO not first", Flac(Block(1, Bytes().Zeros(8)).Append(info))},
        {"rate 0", Flac(Block(0, StreamInfo(0, 2, 16, 1000), true))},
        {"STREAMINFO cut", Flac(Block(0, StreamInfo(44100, 2, 16, 1000), true)).PutBE32(4, 0x80000010u)},
        {"empty", Bytes()},
    };
    for (const auto& [name, bytes] : cases) {
        EXPECT_FALSE(zantest::Load<FlacParser>(bytes).ok()) << name;
        MemorySource memory(bytes.vec());
        SourceHandle handle(&memory);
        // These three begin with a good fLaC marker, so only the parser's refusal is checked for
        // them.
        if (std::string(name) != "STREAMINFO not first" && std::string(name) != "rate 0" &&
            std::string(name) != "STREAMINFO cut") {
            EXPECT_EQ(DetectFlac(handle, nullptr), 0u) << name;
        }
    }
}

// Sizes near 2^24 (the largest block) and a sample count of 2^36 - 1.
TEST(FlacParser, HostileSizesAndCounts) {
    // At 1 Hz this count is about 6.9e13 ms, beyond 32 bits, so the duration saturates.
    Bytes file = Flac(Block(0, StreamInfo(1, 1, 8, (uint64_t{1} << 36) - 1)));
    // The block claims 16777215 bytes and 2^32 - 1 comments, yet only 8 bytes follow.
    file.U8(4).BE24(0xFFFFFF).Append(Bytes().LE32(0).LE32(0xFFFFFFFFu));  // comment block cut short
    const auto flac = zantest::Load<FlacParser>(file);
    ASSERT_TRUE(flac.ok());
    EXPECT_EQ(flac.Duration(), UINT32_MAX);
    Bytes pictures = Flac(Block(0, StreamInfo(8000, 1, 16, 8000)));
    // The MIME length is close to 2^32, where a 32-bit offset sum would wrap; the file still
    // loads, without a picture.
    pictures.U8(6).BE24(0xFFFFFF).BE32(3).BE32(0xFFFFFFF0u);
    EXPECT_TRUE(zantest::Load<FlacParser>(pictures).ok());
    EXPECT_FALSE(zantest::Load<FlacParser>(pictures).Has(KeyPicture));
}

TEST(FlacParser, UnknownSampleCountGivesNoDurationOrRate) {
    // A sample count of 0 means unknown, so the 100 bytes of audio have no duration to be divided
    // by.
    const auto flac = zantest::Load<FlacParser>(Flac(Block(0, StreamInfo(48000, 2, 16, 0), true)).Zeros(100));
    ASSERT_TRUE(flac.ok());
    EXPECT_EQ(flac.Duration(), 0u);
    EXPECT_EQ(flac.U32(KeyAudioBitRate), 0u);
}

}  // namespace
}  // namespace zan
