// The first MPEG audio frame is confirmed by a chain of frames that keep
// their version, layer, rate and channel mode (a VBR stream changes its bit
// rate every frame); the chain and the frame check stop at tags after the
// audio; a chance sync in junk before the audio is passed over; a cover in
// a second ID3v2 tag is read.
#include <gtest/gtest.h>

#include "common/Harness.h"
#include "parsers/audio/Mp3Parser.h"
#include "unit/audio/AudioTestSupport.h"
#include "unit/tags/TagTestSupport.h"

namespace zan {
namespace {

using audiotest::ByteVec;
using audiotest::kMpeg1L3_128k_44k_Stereo;  // 417-byte frames
using audiotest::kMpeg1L3_64k_44k_Stereo;   // 208-byte frames
using audiotest::MpegFrame;
using zantest::Bytes;

// Four or five frames of alternating bit rates.
Bytes ShortVbr(size_t frames) {
    Bytes b;
    for (size_t i = 0; i < frames; ++i) b.Append(MpegFrame(i % 2 == 0 ? kMpeg1L3_128k_44k_Stereo : kMpeg1L3_64k_44k_Stereo));
    return b;
}

TEST(Mp3Chain, ShortVbrFilesAreConfirmedOnTheirStableBits) {
    for (size_t frames : {4u, 5u}) {
        const auto mp3 = zantest::Load<Mp3Parser>(ShortVbr(frames), u"x.mp3");
        ASSERT_TRUE(mp3.ok()) << frames;
        EXPECT_EQ(mp3.U32(KeyMediaType), MediaMp3);
        EXPECT_EQ(mp3->AudioStart(), 0u);
        EXPECT_EQ(mp3.CodecName(0), "MPEG-1 layer 3");
    }
    // A change of rate or channel mode breaks the chain.
    Bytes mixed = Bytes().Append(MpegFrame(kMpeg1L3_128k_44k_Stereo)).Append(MpegFrame(audiotest::kMpeg1L3_128k_44k_Mono));
    EXPECT_FALSE(zantest::Load<Mp3Parser>(mixed.Zeros(10), u"x.mp3").ok());
}

TEST(Mp3Chain, TagsAfterTheAudioEndTheChainAndTheCheck) {
    const Bytes ape = zantest::ApeTagBytes({zantest::ApeText("Title", "Short")});
    const Bytes id3 = zantest::Id3v23Tag(zantest::Id3v23Frame("TIT2", zantest::Id3Latin1("Appended")));
    for (size_t frames : {2u, 4u, 5u}) {
        const Bytes file = ShortVbr(frames).Append(ape).Append(id3);
        const auto mp3 = zantest::Load<Mp3Parser>(file, u"x.mp3");
        EXPECT_TRUE(mp3.ok()) << frames;
    }
    // One frame alone is not a stream, tag or no tag.
    EXPECT_FALSE(zantest::Load<Mp3Parser>(ShortVbr(1).Append(ape), u"x.mp3").ok());
}

TEST(Mp3Chain, ChanceSyncInLeadingJunkIsPassedOver) {
    // Junk with a valid-looking header whose frame is not followed by
    // another, then the real stream.
    Bytes file;
    file.Fill(100, 0x11).BE32(kMpeg1L3_64k_44k_Stereo).Fill(300, 0x22);
    const size_t audio = file.size();
    file.Append(audiotest::MpegFrames(kMpeg1L3_128k_44k_Stereo, 20));
    const auto mp3 = zantest::Load<Mp3Parser>(file, u"x.mp3");
    ASSERT_TRUE(mp3.ok());
    EXPECT_EQ(mp3->AudioStart(), audio);
    // 20 frames of 417 bytes at 128 kbit/s: the junk is not counted.
    EXPECT_EQ(mp3.Duration(), static_cast<uint32_t>(20 * 417 * 8 / 128));
}

TEST(Mp3Chain, CoverOfASecondId3v2Tag) {
    const auto cover = zantest::PictureBytes(6);
    const Bytes first = zantest::Id3v23Tag(zantest::Id3v23Frame("TIT2", zantest::Id3Latin1("First")));
    const Bytes second = zantest::Id3v23Tag(zantest::Id3v23Frame("APIC", zantest::Id3Apic(3, cover)));
    const Bytes file = Bytes().Append(first).Append(second).Append(audiotest::MpegFrames(kMpeg1L3_128k_44k_Stereo, 10));
    const auto mp3 = zantest::Load<Mp3Parser>(file, u"x.mp3");
    ASSERT_TRUE(mp3.ok());
    EXPECT_EQ(mp3.Blob(KeyPicture), cover);
    EXPECT_EQ(mp3.U32(KeyPictureValue), 3u);
    EXPECT_EQ(mp3.Text(KeyTitle), "First");
}

}  // namespace
}  // namespace zan
