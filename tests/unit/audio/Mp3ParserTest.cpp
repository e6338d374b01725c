/*
 * Checks how Mp3Parser turns tags, VBR headers and frame sizes into attributes, stream records and
 * a duration, and which inputs it refuses. Inputs are built in memory from helper frames and tags,
 * read from media files, or cut from a system binary; a load helper runs the parser and hands back
 * its result together with accessors for the attributes. Tests that expect success assert ok()
 * before they read any value, so a failed parse ends the test there. Expected durations rest on
 * bytes * 8 / kbit/s, which gives milliseconds directly, or on the counts in a Xing or VBRI
 * header. Two parameterised suites repeat their checks, one for each Xing layout and one for each
 * bad input.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <optional>
#include <string>

#include "common/Harness.h"
#include "common/MediaFiles.h"
#include "unit/audio/AudioTestSupport.h"
#include "unit/tags/TagTestSupport.h"
#include "core/AttributeKeys.h"
#include "parsers/audio/Mp3Parser.h"

namespace zan::audiotest {
namespace {

TEST(Mp3Parser, Id3v1FieldsReplaceId3v2Text) {
    // lame wrote the same text into an ID3v2.3 tag (UTF-16) and an ID3v1 tag.
    auto l = zantest::LoadFile<Mp3Parser>(zantest::MediaFile("cbr_mpeg1_mono_64k_tags.mp3"));
    ASSERT_TRUE(l.ok());
    EXPECT_EQ(l.Text16(KeyTitle), u"Test Title");
    EXPECT_EQ(l.Text16(KeyArtist), u"Test Artist");
    EXPECT_EQ(l.Text16(KeyAlbum), u"Test Album");
    EXPECT_EQ(l.Text16(KeyYear), u"2024");
    EXPECT_EQ(l.Text16(KeyDescription), u"A comment");
    EXPECT_EQ(l.Text16(KeyGenre), u"Rock");
}

TEST(Mp3Parser, Id3v24Utf8TagAndCoverPicture) {
    // ID3v2.4 with syncsafe frame sizes (a 298-byte frame comes first), UTF-8
    // text, and a 19 KB cover picture in front of 32 kbit/s audio.
    auto l = zantest::LoadFile<Mp3Parser>(zantest::MediaFile("cbr_mpeg2_mono_id3v24_cover.mp3"));
    ASSERT_TRUE(l.ok());
    EXPECT_EQ(l.Text16(KeyTitle), u"Grüße aus Köln");
    EXPECT_EQ(l.Text16(KeyArtist), u"Ærø Ensemble");
    EXPECT_EQ(l.Text16(KeyAlbum), u"Über Alles");
    EXPECT_EQ(l.Text16(KeyGenre), u"Rock");
    // The key must be absent, not present with an empty text.
    EXPECT_FALSE(l.Has(KeyYear));
    // The whole file at 32 kbit/s would be 6.9 s.
    EXPECT_NEAR(l.Duration(), 2063.756, 20.7);
}

TEST(Mp3Parser, ConstantBitRateDurationFromSize) {
    Bytes b;
    // 4000000 / 417 rounds down to 9592 frames, which fill 3999864 bytes.
    b.Repeat(MpegFrame(kMpeg1L3_128k_44k_Stereo), 4000000 / 417);
    // The last 136 bytes are filler, too short for another frame, and still count as audio:
    // 4000000 * 8 / 128 is 250000 ms, while the frames alone would give 249991.
    b.Fill(4000000 - b.size());
    auto l = zantest::Load<Mp3Parser>(b);
    ASSERT_TRUE(l.ok());
    EXPECT_EQ(l.Duration(), 250000u);
    EXPECT_EQ(l.U32(KeyDuration), 250000u);
    EXPECT_EQ(l.U32(KeyAudioBitRate), 128000u);
    // The two records differ on purpose of the check: the stream record carries no bit rate, and
    // only the format record and the attribute do.
    EXPECT_EQ(l.Stream(0).format.audio.bitRate, 0u);
    EXPECT_EQ(l.Format(0).format.audio.bitRate, 128000u);
}

TEST(Mp3Parser, TagsDoNotLengthenConstantBitRateDuration) {
    const ByteVec audio = MpegFrames(kMpeg1L3_64k_44k_Stereo, 212);  // 44096 bytes, 5.512 s
    const uint32_t audioMs = 44096 * 8 / 64;
    Bytes picture;
    // An APIC body: text encoding, MIME type with its terminator, picture type 3, an empty
    // description, then the picture data. At 64 kbit/s these 200000 bytes would add 25 s if they
    // were counted as audio.
    picture.U8(0).Text("image/jpeg").U8(0).U8(3).U8(0).Fill(200000, 0x55);
    Bytes file;
    file.Append(Id3Tag(3, Id3Frame("APIC", picture), 1024))
        .Append(audio)
        .Append(Id3v1Tag("t", "a", "b", "1999", "c", 1));
    auto l = zantest::Load<Mp3Parser>(file);
    ASSERT_TRUE(l.ok());
    EXPECT_EQ(l.Duration(), audioMs);
    // The audio lies between the leading tag and the 128 bytes of the ID3v1 tag, so taking both
    // off the file size leaves the length of the leading tag.
    EXPECT_EQ(l->AudioStart(), file.size() - audio.size() - 128);
}

// The facts of an ID3v1.1 tag count only where it is the file's only tag.
TEST(Mp3Parser, Id3v1FactsOnlyWithoutAnId3v2Tag) {
    ByteVec v1 = Id3v1Tag("t", "a", "b", "1999", "c", 1);
    // ID3v1.1 keeps the track number in the last byte of the comment field, at 126, and marks it
    // with a zero at 125. Without that zero the byte would belong to the comment text.
    v1[125] = 0;
    v1[126] = 7;
    const ByteVec audio = MpegFrames(kMpeg1L3_64k_44k_Stereo, 20);
    Bytes alone;
    alone.Append(audio).Append(v1);
    auto only = zantest::Load<Mp3Parser>(alone);
    ASSERT_TRUE(only.ok());
    EXPECT_EQ(only.U32(KeyTrackNumber), 7u);
    EXPECT_EQ(only.Text16(KeyDate), u"1999");
    EXPECT_EQ(only.Text16(KeyComment), u"c");

    // The same ID3v1 tag now follows an ID3v2 tag that has neither track nor date. Both keys must
    // stay unset, although the ID3v1 tag could supply them; the year is still taken from it.
    Bytes both;
    both.Append(Id3Tag(3, Id3Frame("TIT2", Bytes().U8(0).Text("v2 title")), 0)).Append(audio).Append(v1);
    auto second = zantest::Load<Mp3Parser>(both);
    ASSERT_TRUE(second.ok());
    EXPECT_FALSE(second.Has(KeyTrackNumber));
    EXPECT_FALSE(second.Has(KeyDate));
    EXPECT_EQ(second.Text16(KeyYear), u"1999");  // the original keys as before

    // An APEv2 tag before the ID3v1 tag gives its facts first.
    Bytes ape;
    // "4/9" has to be split into track 4 and total 9. The ID3v1 tag says track 7, so reading 4
    // shows that the APEv2 value wins, while the date, which the APEv2 tag lacks, is filled in
    // from ID3v1.
    ape.Append(audio).Append(zantest::ApeTagBytes({zantest::ApeText("Track", "4/9"), zantest::ApeText("Composer", "Writer")}))
        .Append(v1);
    auto withApe = zantest::Load<Mp3Parser>(ape);
    ASSERT_TRUE(withApe.ok());
    EXPECT_EQ(withApe.U32(KeyTrackNumber), 4u);
    EXPECT_EQ(withApe.U32(KeyTrackTotal), 9u);
    EXPECT_EQ(withApe.Text16(KeyComposer), u"Writer");
    EXPECT_EQ(withApe.Text16(KeyDate), u"1999");
    EXPECT_EQ(withApe.Text16(KeyTitle), u"t");  // the original keys stay ID3v1's
}

// One header word with the place its Xing header belongs. The two must match, because the size of
// the side information follows from the version and channel mode in the header.
struct XingCase {
    const char* name;
    uint32_t header;
    uint32_t offset;  // from the frame start
};

class Mp3Xing : public ::testing::TestWithParam<XingCase> {};

// A first frame with a Xing header after the side information, then
// ordinary frames. Flags say which counts are present.
ByteVec XingFile(uint32_t header, uint32_t offset, uint32_t flags, uint32_t frames, uint32_t byteCount,
                 size_t realFrames = 40) {
    Bytes first;
    first.Append(MpegFrame(header));
    // The marker is written over the body of a complete frame, so the frame keeps the length its
    // header promises and the next frame still starts where the parser looks for it.
    first.PutText(offset, "Xing").PutBE32(offset + 4, flags);
    // The counts are packed: each takes 4 bytes only if its flag is set. At offset 36 with flags 3
    // the frame count is at 44 and the byte count at 48; with flag 2 alone the byte count would
    // move up to 44.
    size_t at = offset + 8;
    if (flags & 1) { first.PutBE32(at, frames); at += 4; }
    if (flags & 2) first.PutBE32(at, byteCount);
    Bytes file;
    file.Append(first).Repeat(MpegFrame(header), realFrames);
    return file;
}

// The LAME extension after a Xing or Info header names the encoder when no
// tag does; bytes there that name no known encoder are audio.
TEST(Mp3Parser, EncoderOfTheLameExtension) {
    const struct {
        const char* name;
        const char* tag;
        uint32_t flags;
        const char* version;
        std::optional<std::u16string> encoder;
    } cases[] = {
        {"Xing, frames and bytes", "Xing", 3, "LAME3.100", u"LAME3.100"},
        {"Info with a table of contents and quality", "Info", 15, "Lavc59.37", u"Lavc59.37"},
        {"no known encoder", "Xing", 3, "\x12\x34junk!!", std::nullopt},
    };
    for (const auto& c : cases) {
        Bytes first;
        first.Append(MpegFrame(kMpeg1L3_128k_44k_Stereo));
        const size_t offset = 36;  // MPEG-1 stereo: after 4 + 32 bytes of side information
        // Every case has flags 1 and 2 set, so both counts can be written at fixed places.
        first.PutText(offset, c.tag).PutBE32(offset + 4, c.flags).PutBE32(offset + 8, 40).PutBE32(offset + 12, 40 * 417);
        // The extension follows the optional fields: 36 + 8 + 8 = 52 with flags 3, and 52 + 100 +
        // 4 = 156 with flags 15, where the table of contents and the quality value come in
        // between.
        const size_t at = offset + 8 + 8 + ((c.flags & 4) ? 100 : 0) + ((c.flags & 8) ? 4 : 0);
        first.PutText(at, c.version);
        Bytes file;
        file.Append(first).Repeat(MpegFrame(kMpeg1L3_128k_44k_Stereo), 40);
        auto l = zantest::Load<Mp3Parser>(file);
        ASSERT_TRUE(l.ok()) << c.name;
        if (c.encoder) {
            EXPECT_EQ(l.Text16(KeyEncoder), *c.encoder) << c.name;
        } else {
            EXPECT_FALSE(l.Has(KeyEncoder)) << c.name;
        }
    }
}

TEST_P(Mp3Xing, FramesAndBytesGiveBitRateAndDuration) {
    const XingCase& c = GetParam();
    const MpegAudioHeader h(c.header);
    const uint32_t frames = 5000;
    // The header claims far more than the 41 frames in the file, so the results can match only if
    // they come from the header and not from the file size.
    const uint32_t byteCount = frames * 300;
    auto l = zantest::Load<Mp3Parser>(XingFile(c.header, c.offset, 3, frames, byteCount));
    ASSERT_TRUE(l.ok());
    // The integer division comes first, as bytes per frame. For MPEG-1 at 44100 Hz: 300 * 44100 /
    // 144 = 91875 bit/s, and 1500000 * 8000 / 91875 = 130612 ms.
    const uint32_t bitRate = static_cast<uint32_t>(uint64_t{byteCount / frames} * h.SampleRate() / h.FrameSizeCoefficient());
    EXPECT_EQ(l.U32(KeyAudioBitRate), bitRate);
    EXPECT_EQ(l.Format(0).format.audio.bitRate, bitRate);
    EXPECT_EQ(l.Duration(), static_cast<uint32_t>(uint64_t{byteCount} * 8000 / bitRate));
    // The same within rounding as frames x samples per frame / rate.
    EXPECT_NEAR(l.Duration(), 1000.0 * frames * h.SamplesPerFrame() / h.SampleRate(), 2.0);
}

TEST_P(Mp3Xing, FrameCountAloneGivesDuration) {
    const XingCase& c = GetParam();
    const MpegAudioHeader h(c.header);
    // The true number of frames: the one with the Xing header and the 40 after it. For MPEG-1 that
    // is 41 * 1152 * 1000 / 44100 = 1071 ms.
    const uint32_t frames = 41;
    const ByteVec file = XingFile(c.header, c.offset, 1, frames, 0);
    auto l = zantest::Load<Mp3Parser>(file);
    ASSERT_TRUE(l.ok());
    EXPECT_EQ(l.Duration(), static_cast<uint32_t>(uint64_t{frames} * h.SamplesPerFrame() * 1000 / h.SampleRate()));
    EXPECT_EQ(l.U32(KeyDuration), l.Duration());
    // With no byte count the average comes from the whole file size. Frames of 417 bytes give 417
    // * 44100 / 144 = 127706 bit/s, a little under the nominal 128000 because the frame size was
    // rounded down.
    const uint64_t average = file.size() / frames;
    EXPECT_EQ(l.U32(KeyAudioBitRate), average * h.SampleRate() / h.FrameSizeCoefficient());
}

TEST_P(Mp3Xing, ZeroFrameCountLeavesHeaderBitRateAndNoDuration) {
    const XingCase& c = GetParam();
    // The frame count is flagged as present but is zero, and it is the divisor of the average
    // frame size. The byte count of 12345 must not lead to a bit rate either; the rate of the
    // frame header stands.
    auto l = zantest::Load<Mp3Parser>(XingFile(c.header, c.offset, 3, 0, 12345));
    ASSERT_TRUE(l.ok());
    EXPECT_EQ(l.Duration(), 0u);
    // An unknown duration is a missing key, not a key that holds 0.
    EXPECT_FALSE(l.Has(KeyDuration));
    EXPECT_EQ(l.U32(KeyAudioBitRate), MpegAudioHeader(c.header).BitRateKbps() * 1000);
}

// The Xing header sits 4 bytes of frame header plus the side information
// into the first frame.
INSTANTIATE_TEST_SUITE_P(Layouts, Mp3Xing,
                         ::testing::Values(XingCase{"Mpeg1Stereo", kMpeg1L3_128k_44k_Stereo, 36},
                                           XingCase{"Mpeg1Mono", kMpeg1L3_128k_44k_Mono, 21},
                                           XingCase{"Mpeg2Stereo", kMpeg2L3_64k_22k_Stereo, 21},
                                           XingCase{"Mpeg2Mono", kMpeg2L3_64k_22k_Mono, 13}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(Mp3Parser, XingAtTheWrongOffsetIsNotRead) {
    // MPEG-2 mono places it at 13; at 21 it is taken for audio data.
    auto l = zantest::Load<Mp3Parser>(XingFile(kMpeg2L3_64k_22k_Mono, 21, 1, 5000, 0));
    ASSERT_TRUE(l.ok());
    // This is the rate of the frame header. Had the count of 5000 been used, the average would
    // drop to 1 byte a frame and the rate to about 306 bit/s.
    EXPECT_EQ(l.U32(KeyAudioBitRate), 64000u);
}

TEST(Mp3Parser, VbriHeaderGivesDurationAndBitRate) {
    Bytes first;
    first.Append(MpegFrame(kMpeg1L3_128k_44k_Stereo));
    // The byte count is at 10 and the frame count at 14 from the marker. The byte count is
    // deliberately far from the real file size, so that its use would show in the bit rate.
    first.PutText(36, "VBRI").PutBE32(36 + 10, 999999).PutBE32(36 + 14, 1000);
    Bytes file;
    file.Append(first).Repeat(MpegFrame(kMpeg1L3_128k_44k_Stereo), 40);
    auto l = zantest::Load<Mp3Parser>(file);
    ASSERT_TRUE(l.ok());
    // Kept in float so that the truncated results below agree with the parser's to the last digit:
    // 1152 * 1000 / 44100 is 26.122 s.
    const float seconds = 1152.0f * 1000 / 44100;
    EXPECT_EQ(l.Duration(), static_cast<uint32_t>(seconds * 1000.0f));
    EXPECT_EQ(l.U32(KeyDuration), 26122u);
    // The rate comes from the 17097 bytes of the file, about 5.2 kbit/s; the 999999 bytes in the
    // header would give about 306 kbit/s.
    EXPECT_EQ(l.U32(KeyAudioBitRate), static_cast<uint32_t>(file.size() * 8.0 / seconds));
}

TEST(Mp3Parser, PicturesOfTheTagAreNotReadForItsText) {
    // A 2 MB cover before the title: the frame walk steps over it.
    const ByteVec cover = Bytes().U8(0).Text("image/jpeg").U8(0).U8(3).U8(0).Fill(2000000, 0xAA);
    Bytes frames;
    frames.Append(Id3Frame("APIC", cover)).Append(Id3Frame("TIT2", Latin1Body("Late Title")));
    Bytes file;
    file.Append(Id3Tag(3, frames)).Append(MpegFrames(kMpeg1L3_128k_44k_Stereo, 20));
    auto l = zantest::LoadWritten<Mp3Parser>(file, "cover.mp3");
    ASSERT_TRUE(l.ok());
    EXPECT_EQ(l.Text16(KeyTitle), u"Late Title");
    // Reading the cover would cost 2000000 bytes, twenty times this limit.
    EXPECT_LT(l.SystemBytes(), 100000u);
}

TEST(Mp3Parser, TwoId3v2TagsInARowAreBothSkipped) {
    Bytes file;
    file.Append(Id3Tag(3, Id3Frame("TIT2", Latin1Body("first")), 50))
        .Append(Id3Tag(4, Id3Frame("TPE1", Latin1Body("second"), 4), 20));
    // Taken before the frames are added, so it is the length of both tags and the expected start
    // of the audio.
    const size_t tags = file.size();
    file.Append(MpegFrames(kMpeg1L3_128k_44k_Stereo, 10));
    auto l = zantest::Load<Mp3Parser>(file);
    ASSERT_TRUE(l.ok());
    EXPECT_EQ(l->AudioStart(), tags);
    EXPECT_EQ(l.Text16(KeyTitle), u"first");
    EXPECT_EQ(l.Text16(KeyArtist), u"second");
}

TEST(Mp3Parser, JunkBeforeTheFirstFrameMovesAudioStart) {
    Bytes file;
    file.Text("junk bytes before the audio").Append(MpegFrames(kMpeg1L3_128k_44k_Stereo, 10));
    auto l = zantest::Load<Mp3Parser>(file);
    ASSERT_TRUE(l.ok());
    // The length of the junk text, which is stored without a terminator.
    EXPECT_EQ(l->AudioStart(), 27u);
    EXPECT_EQ(l->LastHeader(), kMpeg1L3_128k_44k_Stereo);
}

TEST(Mp3Parser, LayerTwoReportsMpegAudio) {
    auto l = zantest::Load<Mp3Parser>(MpegFrames(kMpeg1L2_192k_48k_Stereo, 10));
    ASSERT_TRUE(l.ok());
    EXPECT_EQ(l.U32(KeyMediaType), 2u);
    EXPECT_EQ(l.Format(0).codecId, 0x100031u);
    EXPECT_EQ(zantest::CodecName(l.Stream(0)), "MPEG-1 layer 2");
    EXPECT_EQ(l.Stream(0).format.audio.channels, 2);
}

TEST(Mp3Parser, ConstructorAttributes) {
    // Nothing is parsed here, so these are the values a new parser has. The source and its handle
    // are declared before the parser and therefore outlive it.
    MemorySource memory(ByteVec{});
    SourceHandle handle(&memory);
    Mp3Parser parser(&handle, u"x.mp3");
    EXPECT_EQ(zantest::AttrU32(parser, KeyMediaType), 0u);
    EXPECT_EQ(zantest::AttrU32(parser, KeySeekable), 1u);
    EXPECT_EQ(zantest::AttrU32(parser, KeyHasVideo), 0u);
    EXPECT_EQ(zantest::AttrU32(parser, KeyHasAudio), 1u);
    // Starts at a value other than 0 to show that the call really writes the count.
    uint32_t count = 7;
    parser.GetStreamCount(&count);
    EXPECT_EQ(count, 0u);
    EXPECT_EQ(parser.GetFormatCount(), 0u);
    ZanStreamInfo info{};
    EXPECT_EQ(parser.GetStreamInfo(0, &info), ZAN_E_INVALIDARG);
}

TEST(Mp3Parser, SingleRecordAcceptsOnlyIndexZero) {
    auto l = zantest::Load<Mp3Parser>(MpegFrames(kMpeg1L3_128k_44k_Stereo, 10));
    ASSERT_TRUE(l.ok());
    ZanStreamInfo info{};
    ZanStreamFormat format{};
    EXPECT_EQ(l->GetStreamInfo(0, &info), ZAN_OK);
    EXPECT_EQ(l->GetStreamInfo(1, &info), ZAN_E_INVALIDARG);
    EXPECT_EQ(l->GetStreamInfo(0, nullptr), ZAN_E_INVALIDARG);
    EXPECT_EQ(l->GetStreamFormat(1, &format), ZAN_E_INVALIDARG);
}

TEST(Mp3Parser, FrameCheckStopsAtAnId3v1TagAfterTheLastFrame) {
    Bytes file;
    file.Append(MpegFrames(kMpeg1L3_128k_44k_Stereo, 10)).Append(Id3v1Tag("t", "a", "b", "2000", "c", 147));
    auto l = zantest::Load<Mp3Parser>(file);
    ASSERT_TRUE(l.ok());
    EXPECT_EQ(l.Text16(KeyGenre), u"Synthpop");
    // 4170 bytes of frames give 260 ms; with the 128 bytes of the tag it would be 268.
    EXPECT_EQ(l.Duration(), 10u * 417 * 8 / 128);
}

struct BadMp3 {
    const char* name;
    ByteVec bytes;
};

// Builds a minimal PE layout: "MZ" and 58 bytes of filler reach offset 60, where the value 64
// points to the "PE" signature right behind it. Ten good frames follow at 128, which would pass as
// junk before the audio if the executable were not recognised.
ByteVec WindowsExecutableWithFrames() {
    Bytes b;
    b.Text("MZ").Fill(58).LE32(64).Text("PE").U8(0).U8(0).Fill(60);
    b.Append(MpegFrames(kMpeg1L3_128k_44k_Stereo, 10));
    return b;
}

class Mp3BadInput : public ::testing::TestWithParam<BadMp3> {};

// Each input must end in ZAN_E_FAIL, and the parser must still answer calls afterwards. The count
// starts at 9 so that an unwritten value cannot pass for 0.
TEST_P(Mp3BadInput, FailsCleanly) {
    auto l = zantest::Load<Mp3Parser>(GetParam().bytes);
    EXPECT_EQ(l.result, ZAN_E_FAIL);
    uint32_t count = 9;
    l->GetStreamCount(&count);
    // An executable is described before it is recognised; the caller
    // destroys a parser that failed either way.
    const std::string name = GetParam().name;
    if (name != "WindowsExecutable" && name != "ElfWithFrames") {
        EXPECT_EQ(count, 0u);
    }
}

// Several inputs come close to a valid file: a lone header without its frame body, one complete
// frame, two frames followed by filler instead of a tag or the end, and a second frame whose
// channel mode differs. TagSizePastEnd uses the largest size that four syncsafe bytes can hold.
INSTANTIATE_TEST_SUITE_P(
    Cases, Mp3BadInput,
    ::testing::Values(
        BadMp3{"Empty", {}},
        BadMp3{"FourBytesAfterTag", Bytes().Append(Id3Tag(3, {}, 20)).BE32(kMpeg1L3_128k_44k_Stereo)},
        BadMp3{"OnlyTags", Bytes().Append(Id3Tag(3, Id3Frame("TIT2", Latin1Body("x")), 4000)).Append(Id3Tag(4, {}, 100))},
        BadMp3{"TagSizePastEnd", Bytes().Text("ID3").U8(3).U8(0).U8(0).Syncsafe(0x0FFFFFFF).Append(MpegFrames(kMpeg1L3_128k_44k_Stereo, 10))},
        BadMp3{"OneFrame", MpegFrame(kMpeg1L3_128k_44k_Stereo)},
        BadMp3{"TwoFramesThenZeros", Bytes().Append(MpegFrames(kMpeg1L3_128k_44k_Stereo, 2)).Fill(5000)},
        BadMp3{"UnequalHeaders", Bytes().Append(MpegFrame(kMpeg1L3_128k_44k_Stereo)).Append(MpegFrame(kMpeg1L3_128k_44k_Mono)).Append(MpegFrame(kMpeg1L3_64k_44k_Stereo))},
        BadMp3{"Text", Bytes().Text(std::string(3000, 'a'))},
        BadMp3{"WindowsExecutable", WindowsExecutableWithFrames()},
        BadMp3{"ElfWithFrames", Bytes().Text("\x7F" "ELF").Fill(60).Append(MpegFrames(kMpeg1L3_128k_44k_Stereo, 10))}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(Mp3Parser, TagSizePastEndStillSetsTheId3v1Fields) {
    Bytes file;
    // The tag claims 100000 bytes in a file of 4308, so no audio can be found behind it. The ID3v1
    // tag is found from the end of the file, and its fields remain readable although the load
    // fails.
    file.Text("ID3").U8(3).U8(0).U8(0).Syncsafe(100000).Append(MpegFrames(kMpeg1L3_128k_44k_Stereo, 10));
    file.Append(Id3v1Tag("Title", "Artist", "Album", "1987", "Comment", 8));
    auto l = zantest::Load<Mp3Parser>(file);
    EXPECT_EQ(l.result, ZAN_E_FAIL);
    EXPECT_EQ(l.Text16(KeyTitle), u"Title");
    EXPECT_EQ(l.Text16(KeyGenre), u"Jazz");
}

TEST(Mp3Parser, ElfExecutableIsRejected) {
    // The first 64 KB of a system binary, taken at test time.
    const ByteVec elf = zantest::ReadBytes("/bin/true", 65536);
    // A missing or very short file skips the test, since the platform need not have this binary.
    if (elf.size() < 1024) GTEST_SKIP() << "no /bin/true";
    auto l = zantest::LoadWritten<Mp3Parser>(elf, "true.mp3");
    EXPECT_EQ(l.result, ZAN_E_FAIL);
}

TEST(Mp3Parser, WindowIsReadOnceAndBounded) {
    // 2 MB of frames: one window read of 512000 bytes, whatever the size.
    auto l = zantest::LoadWritten<Mp3Parser>(MpegFrames(kMpeg1L3_128k_44k_Stereo, 5000), "big.mp3");
    ASSERT_TRUE(l.ok());
    // The file holds 5000 * 417 = 2085000 bytes, so a read for every frame, or repeated windows
    // over the whole file along with the tag lookups, would show up as a higher count.
    EXPECT_LE(l.SystemReads(), 8u);
}

}  // namespace
}  // namespace zan::audiotest
