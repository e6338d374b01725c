// The elementary-stream header readers of the MPEG stream engine, each on
// headers built field by field.
#include <gtest/gtest.h>

#include "AudioHeaders.h"
#include "formats/StartCodes.h"
#include "VideoHeaders.h"
#include "common/TestSupport.h"

using namespace zan::mxpar;
using zantest::Bits;
using zantest::Bytes;

namespace {

// Checks the readers that pull picture size, frame rate, channels, sample rate and bit rate out of
// elementary streams. Helpers put the headers together bit by bit, Span hands the bytes to a
// reader, and the test compares the properties filled in with numbers that follow from the fields.
// The video half goes from MPEG-1/2 over H.264, HEVC and VC-1 to MPEG-4, the audio half from MPEG
// audio over AC-3, AAC and DTS to LPCM and the wave format. Field widths and order are what
// matters: one wrong width shifts all fields after it.
std::span<const uint8_t> Span(const Bytes& b) { return {b.data(), b.size()}; }

// Sequence header (and, for MPEG-2, sequence extension) then a picture.
Bytes MpegVideo(uint32_t w, uint32_t h, uint32_t aspect, uint32_t rate, uint32_t bitRate400, bool mpeg2,
                uint32_t extN = 0, uint32_t extD = 0) {
    Bytes b;
    // The sequence header has room for 12 bits of each size and 18 bits of the bit rate; higher
    // bits go into the extension. The fields add up to 64 bits, so the next start code falls on a
    // byte boundary.
    b.BE32(0x000001B3).Append(Bits()
                                  .Put(12, w & 0xFFF)
                                  .Put(12, h & 0xFFF)
                                  .Put(4, aspect)
                                  .Put(4, rate)
                                  .Put(18, bitRate400 & 0x3FFFF)
                                  .Put(1, 1)
                                  .Put(10, 112)
                                  .Put(3, 0)
                                  .Done(false));
    if (mpeg2) {
        // Carries the upper parts: 2 bits of each size and 12 bits of the bit rate. A width of
        // 4100 is split into 4 in the header and 1 here, and 1 * 4096 + 4 gives it back.
        b.BE32(0x000001B5).Append(Bits()
                                      .Put(4, 1)
                                      .Put(8, 0x48)
                                      .Put(1, 1)
                                      .Put(2, 1)
                                      .Put(2, w >> 12)
                                      .Put(2, h >> 12)
                                      .Put(12, bitRate400 >> 18)
                                      .Put(1, 1)
                                      .Put(8, 0)
                                      .Put(1, 0)
                                      .Put(2, extN)
                                      .Put(5, extD)
                                      .Done(false));
    }
    b.BE32(0x00000100).Zeros(8);
    return b;
}

TEST(MpegVideoSequence, Mpeg2SizeRateAspectAndBitRate) {
    VideoProperties v;
    // Aspect code 3 is 16:9, rate code 3 is 25 per second, and the bit rate counts units of 400:
    // 15000 * 400 = 6000000.
    ASSERT_TRUE(ReadMpegVideoSequence(Span(MpegVideo(720, 576, 3, 3, 15000, true)), &v));
    EXPECT_EQ(v.width, 720u);
    EXPECT_EQ(v.height, 576u);
    EXPECT_DOUBLE_EQ(v.frameRate, 25.0);
    EXPECT_EQ(v.bitRate, 6000000u);
    EXPECT_EQ(v.aspectX, 16u);
    EXPECT_EQ(v.aspectY, 9u);
    EXPECT_EQ(std::memcmp(&v.subtype, &subtype::kMpeg2Video, 16), 0);
}

TEST(MpegVideoSequence, Mpeg2ExtensionWidensSizeAndScalesRate) {
    // 4100 needs the 2 extension bits; 30000/1001 with n=1, d=0 doubles.
    VideoProperties v;
    // The rate is scaled by (n + 1) / (d + 1) = 2. The size 4100x2160 divided by the common factor
    // 20 gives 205:108.
    ASSERT_TRUE(ReadMpegVideoSequence(Span(MpegVideo(4100, 2160, 1, 4, 1, true, 1, 0)), &v));
    EXPECT_EQ(v.width, 4100u);
    EXPECT_EQ(v.height, 2160u);
    EXPECT_NEAR(v.frameRate, 60000.0 / 1001, 1e-9);
    EXPECT_EQ(v.aspectX, 205u);  // square samples: the picture's proportions
    EXPECT_EQ(v.aspectY, 108u);
}

TEST(MpegVideoSequence, Mpeg1HasNoAspectAndVbrMarkerGivesNoBitRate) {
    VideoProperties v;
    ASSERT_TRUE(ReadMpegVideoSequence(Span(MpegVideo(352, 288, 8, 3, 0x3FFFF, false)), &v));
    EXPECT_EQ(v.width, 352u);
    EXPECT_EQ(v.aspectX, 0u);
    EXPECT_EQ(v.bitRate, 0u);
    EXPECT_EQ(std::memcmp(&v.subtype, &subtype::kMpeg1Payload, 16), 0);
}

// MPEG-2 encoders mark a variable bit rate as MPEG-1 does, with an 18-bit
// field of all ones: no bit rate. A rate whose extension bits are set
// counts in full.
TEST(MpegVideoSequence, Mpeg2VbrMarkerGivesNoBitRate) {
    struct Case {
        uint32_t bitRate400;
        uint32_t expected;
    };
    // The unit is 400 bit/s. 0x3FFFF in the low 18 bits means variable only if the upper 12 bits
    // are all 0 or all 1: with an upper part of 1 it is 524287 * 400 = 209714800. The last case
    // would be about 429 billion, more than 32 bits hold, and is capped at UINT32_MAX.
    for (const Case c : {Case{0x3FFFF, 0}, Case{0x3FFFFFFF, 0}, Case{(1u << 18) | 0x3FFFF, ((1u << 18) | 0x3FFFF) * 400},
                         Case{15000, 6000000}, Case{1u << 18, (1u << 18) * 400},
                         Case{0x3FFFFFFE, UINT32_MAX}}) {
        VideoProperties v;
        ASSERT_TRUE(ReadMpegVideoSequence(Span(MpegVideo(720, 576, 2, 3, c.bitRate400, true)), &v));
        EXPECT_EQ(v.bitRate, c.expected) << std::hex << c.bitRate400;
        EXPECT_EQ(std::memcmp(&v.subtype, &subtype::kMpeg2Video, 16), 0);
    }
}

TEST(MpegVideoSequence, CutOrForbiddenRateIsRejected) {
    VideoProperties v;
    Bytes cut = Bytes().BE32(0x000001B3).U8(0x16);
    EXPECT_FALSE(ReadMpegVideoSequence(Span(cut), &v));
    // Frame rate code 0 is forbidden by the standard, so the complete header is refused as well.
    EXPECT_FALSE(ReadMpegVideoSequence(Span(MpegVideo(720, 576, 2, 0, 1, true)), &v));
}

// A NAL unit as an encoder writes it: 03 after 00 00 where the next byte
// is 00 to 03, so that no start code shows inside.
Bytes Escaped(const Bytes& rbsp) {
    Bytes out;
    int zeros = 0;
    for (size_t i = 0; i < rbsp.size(); ++i) {
        const uint8_t b = rbsp.vec()[i];
        // With 00 00 00 01 the third byte meets two zeros: the output is 00 00 03 00 01. The count
        // restarts at the inserted 03, so the 00 after it counts as the first of a new run.
        if (zeros >= 2 && b <= 3) {
            out.U8(3);
            zeros = 0;
        }
        out.U8(b);
        zeros = b == 0 ? zeros + 1 : 0;
    }
    return out;
}

// High profile SPS of 1920x1080 (1088 coded, 8 lines cropped), VUI with
// square samples and 60000/1001 ticks.
Bytes H264Sps(bool vui, bool frameMbsOnly = true) {
    Bits b;
    b.Put(8, 0x67).Put(8, 100).Put(8, 0).Put(8, 40).Ue(0);
    b.Ue(1).Ue(0).Ue(0).Flag(false).Flag(false);  // chroma 4:2:0, 8 bit, no scaling lists
    b.Ue(0).Ue(0).Ue(4);                          // frame num, poc type 0, poc lsb
    // Sizes are stored in macroblocks less 1: (119 + 1) * 16 = 1920 and (67 + 1) * 16 = 1088. With
    // field coding the height counts pairs of rows: (33 + 1) * 2 * 16 = 1088 too.
    b.Ue(4).Flag(false).Ue(119).Ue(frameMbsOnly ? 67 : 33).Flag(frameMbsOnly);
    // This flag (macroblock-adaptive field coding) is in the stream only when frameMbsOnly is 0;
    // without it the cropping fields would be read one bit off.
    if (!frameMbsOnly) b.Flag(false);
    // The bottom crop counts units of 2 lines for frame coding and 4 for field coding in 4:2:0, so
    // 4 and 2 both remove 8 lines: 1088 - 8 = 1080.
    b.Flag(true).Flag(true).Ue(0).Ue(0).Ue(0).Ue(frameMbsOnly ? 4 : 2);
    b.Flag(vui);
    if (vui) {
        b.Flag(true).Put(8, 1);                 // aspect 1:1
        b.Flag(false).Flag(false).Flag(false);  // overscan, signal type, chroma location
        // A frame lasts two ticks, so 60000 / (2 * 1001) gives 30000/1001 frames per second, about
        // 29.97.
        b.Flag(true).Put(32, 1001).Put(32, 60000).Flag(true);
        b.Flag(false).Flag(false).Flag(false).Flag(false);
    }
    return Bytes().BE32(0x00000001).Append(Escaped(b.Done()));
}

TEST(H264Sps, CroppedSizeAndVuiFrameRate) {
    VideoProperties v;
    ASSERT_TRUE(ReadH264Sps(Span(H264Sps(true)), &v));
    EXPECT_EQ(v.width, 1920u);
    EXPECT_EQ(v.height, 1080u);
    EXPECT_NEAR(v.frameRate, 30000.0 / 1001, 1e-9);
    EXPECT_EQ(v.aspectX, 16u);
    EXPECT_EQ(v.aspectY, 9u);
}

TEST(H264Sps, FieldCodingDoublesHeightUnitsAndNoVuiGivesNoRate) {
    VideoProperties v;
    ASSERT_TRUE(ReadH264Sps(Span(H264Sps(false, false)), &v));
    EXPECT_EQ(v.width, 1920u);
    EXPECT_EQ(v.height, 1080u);
    // 0.0 stands for an unknown rate; the size does not depend on the VUI.
    EXPECT_EQ(v.frameRate, 0.0);
}

// Found by fuzzing: a scaling list delta near 2^31 overflowed the sum.
TEST(H264Sps, FuzzScalingDeltaOutOfRangeIsRejected) {
    Bits b;
    b.Put(8, 0x67).Put(8, 100).Put(8, 0).Put(8, 40).Ue(0);
    b.Ue(1).Ue(0).Ue(0).Flag(false).Flag(true);  // scaling matrix present
    // The standard allows deltas from -128 to 127 and computes (last + delta + 256) % 256 with
    // last starting at 8. Here 8 + 2147483532 + 256 = 2147483796, beyond the largest 32-bit int,
    // 2147483647.
    b.Flag(true).Se(2147483532);                 // list 0, first delta
    // Every one bit reads as a delta of 0, so the list does not end right after the bad value.
    b.Put(32, 0xFFFFFFFF);
    VideoProperties v;
    EXPECT_FALSE(ReadH264Sps(Span(Bytes().BE32(0x00000001).Append(Escaped(b.Done()))), &v));
}

TEST(H264Sps, EmulationPreventionBytesAreRemoved) {
    // 00 00 03 inside a NAL unit is 00 00.
    const Bytes nal = {0x67, 0x00, 0x00, 0x03, 0x01, 0x02};
    const std::vector<uint8_t> rbsp = zan::UnescapeNal(Span(nal));
    // The 6 bytes less the 03 leave 5: 67 00 00 01 02. The two checks below index up to 4, so a
    // shorter result has to stop the test here.
    ASSERT_GE(rbsp.size(), 5u);
    EXPECT_EQ(rbsp[3], 0x01);
    EXPECT_EQ(rbsp[4], 0x02);
}

TEST(HevcSps, ConformanceWindowGivesPictureSize) {
    Bits b;
    b.Put(16, 0x4201).Put(4, 0).Put(3, 0).Put(1, 1);
    // These 96 bits are the fixed general part of profile, tier and level; with no sub-layers
    // announced above, nothing more comes before the Ue fields.
    b.Put(32, 0x01600000).Put(32, 0).Put(32, 0x0000005D);  // profile, tier, level
    // Unlike H.264, the size is given directly in samples. The window's bottom offset of 4 counts
    // units of 2 lines in 4:2:0: 1088 - 8 = 1080.
    b.Ue(0).Ue(1).Ue(1920).Ue(1088).Flag(true).Ue(0).Ue(0).Ue(0).Ue(4);
    VideoProperties v;
    ASSERT_TRUE(ReadHevcSps(Span(Bytes().BE32(1).Append(Escaped(b.Done()))), &v));
    EXPECT_EQ(v.width, 1920u);
    EXPECT_EQ(v.height, 1080u);
}

TEST(Vc1SequenceHeader, SizeAspectAndFrameRate) {
    Bits b;
    b.Put(2, 3).Put(3, 2).Put(2, 1).Put(3, 0).Put(5, 0).Put(1, 0);
    // The coded size is stored as half less 1, so 959 and 539 stand for 1920x1080.
    b.Put(12, 1920 / 2 - 1).Put(12, 1080 / 2 - 1).Put(6, 0);
    b.Flag(true).Put(14, 1919).Put(14, 1079).Flag(true).Put(4, 1);  // display 1920x1080, 1:1
    b.Flag(true).Flag(false).Put(8, 2).Put(4, 1);                   // 25 frames per second
    VideoProperties v;
    ASSERT_TRUE(ReadVc1SequenceHeader(Span(Bytes().BE32(0x0000010F).Append(b.Done()).BE32(0x0000010E)), &v));
    EXPECT_EQ(v.width, 1920u);
    EXPECT_EQ(v.height, 1080u);
    EXPECT_DOUBLE_EQ(v.frameRate, 25.0);
    // The display size times the 1:1 sample aspect is kept as it is, not reduced to 16:9 as in the
    // H.264 test.
    EXPECT_EQ(v.aspectX, 1920u);
    EXPECT_EQ(v.aspectY, 1080u);
}

TEST(Mpeg4Vol, RectangularSizeAndFixedRate) {
    Bits b;
    b.Flag(false).Put(8, 1).Flag(false).Put(4, 1).Flag(false);  // simple object, 1:1
    // The increment's width depends on the resolution: 25 ticks per second need 5 bits. With a
    // fixed increment of 1 the rate is 25 / 1.
    b.Put(2, 0).Flag(true).Put(16, 25).Flag(true).Flag(true).Put(5, 1);
    b.Flag(true).Put(13, 320).Flag(true).Put(13, 240).Flag(true);
    VideoProperties v;
    ASSERT_TRUE(ReadMpeg4Vol(Span(Bytes().BE32(0x00000120).Append(b.Done())), &v));
    EXPECT_EQ(v.width, 320u);
    EXPECT_EQ(v.height, 240u);
    EXPECT_DOUBLE_EQ(v.frameRate, 25.0);
}

TEST(SniffVideoKind, FirstHeaderDecides) {
    EXPECT_EQ(SniffVideoKind(Span(MpegVideo(720, 576, 2, 3, 1, true))), VideoKind::Mpeg12);
    EXPECT_EQ(SniffVideoKind(Span(H264Sps(true))), VideoKind::H264);
    EXPECT_EQ(SniffVideoKind(Span(Bytes().BE32(0x0000010F).Zeros(8))), VideoKind::Vc1);
    EXPECT_EQ(SniffVideoKind(Span(Bytes().BE32(0x00000120).Zeros(8))), VideoKind::Mpeg4);
    // Zeros hold no start code prefix 00 00 01, so there is no header to decide by.
    EXPECT_EQ(SniffVideoKind(Span(Bytes().Zeros(64))), VideoKind::Unknown);
}

// Two MPEG-1 Layer II frames, 48 kHz, 64 kbit/s, mono: 192 bytes each.
Bytes Mp2Frames() {
    Bytes b;
    // A Layer II frame takes 144 * 64000 / 48000 = 192 bytes: 4 of header and 188 of filler. That
    // puts the second header where the first one says it is.
    for (int i = 0; i < 2; ++i) b.BE32(0xFFFD44C0).Zeros(188);
    return b;
}

TEST(MpegAudio, FrameHeaderConfirmedByTheNext) {
    AudioProperties a;
    // The 5 zeros in front make the reader search for the frame rather than expect it at offset 0.
    ASSERT_TRUE(ReadMpegAudio(Span(Bytes().Zeros(5).Append(Mp2Frames())), &a));
    EXPECT_EQ(a.sampleRate, 48000u);
    EXPECT_EQ(a.channels, 1u);
    EXPECT_EQ(a.bitRate, 64000u);
    EXPECT_EQ(a.formatTag, kWaveTagMpeg);
    EXPECT_EQ(a.frameSamples, 1152u);
    EXPECT_EQ(a.mpegHeader >> 17 & 3, 2u);  // Layer II, for the stream's name
}

TEST(Ac3, SyncFrameGivesChannelsRateAndBitRate) {
    // 48 kHz, 384 kbit/s, bsid 8, 3/2 with LFE.
    AudioProperties a;
    // 0x1C holds rate code 0 (48 kHz) and size code 28 (384 kbit/s); 0x40 holds bsid 8. 0xEB is
    // 111 01 01 1: five channels, two mix levels and the LFE flag, so 5 + 1 = 6.
    ASSERT_TRUE(ReadAc3(Span(Bytes().BE16(0x0B77).BE16(0).U8(0x1C).U8(0x40).U8(0xEB).Zeros(16)), &a));
    EXPECT_EQ(a.channels, 6u);
    EXPECT_EQ(a.sampleRate, 48000u);
    EXPECT_EQ(a.bitRate, 384000u);
    EXPECT_EQ(std::memcmp(&a.subtype, &subtype::kAc3, 16), 0);
}

TEST(Ac3, EnhancedSyncFrame) {
    // E-AC-3: frame of 768 bytes (frmsiz 383), 48 kHz, 6 blocks, 2/0, bsid 16.
    const Bytes frame =
        Bytes().BE16(0x0B77).Append(Bits().Put(2, 0).Put(3, 0).Put(11, 383).Put(2, 0).Put(2, 3).Put(3, 2).Put(1, 0).Put(5, 16).Done(false)).Zeros(16);
    AudioProperties a;
    ASSERT_TRUE(ReadAc3(Span(frame), &a));
    EXPECT_EQ(a.channels, 2u);
    EXPECT_EQ(a.sampleRate, 48000u);
    // There is no bit rate field here. It follows from the frame size: 768 bytes * 8 * 48000 /
    // 1536 samples = 192000.
    EXPECT_EQ(a.bitRate, 192000u);
    EXPECT_EQ(std::memcmp(&a.subtype, &subtype::kEac3, 16), 0);
}

TEST(Ac3, EnhancedProgramWithDependentSubstream) {
    // 5.1 independent frame of 768 bytes, then a dependent one of 256 bytes
    // (2/0) whose chanmap names Lrs/Rrs: a 7.1 program.
    const Bytes independent =
        Bytes().BE16(0x0B77).Append(Bits().Put(2, 0).Put(3, 0).Put(11, 383).Put(2, 0).Put(2, 3).Put(3, 7).Put(1, 1).Put(5, 16).Done(false)).Zeros(762);
    // The fields take 52 bits, padded to 7 bytes: 2 + 7 + 247 = 256, as frmsiz 127 says. Likewise
    // 2 + 4 + 762 = 768 above, so this sync word starts exactly where the independent frame ends.
    // The extra pair makes 6 + 2 = 8 channels.
    const Bytes dependent = Bytes().BE16(0x0B77)
                                .Append(Bits().Put(2, 1).Put(3, 0).Put(11, 127).Put(2, 0).Put(2, 3).Put(3, 2).Put(1, 0).Put(5, 16)
                                            .Put(5, 0).Put(1, 0).Put(1, 1).Put(16, 0x0200).Done(false))
                                .Zeros(247);
    AudioProperties a;
    // Appending to a copy leaves the independent frame alone for the second half of the test.
    ASSERT_TRUE(ReadAc3(Span(Bytes(independent).Append(dependent)), &a));
    EXPECT_EQ(a.channels, 8u);
    ASSERT_TRUE(ReadAc3(Span(independent), &a));
    EXPECT_EQ(a.channels, 6u) << "no dependent substream in the bytes";
}

Bytes AdtsFrame(uint32_t length) {
    // The header is 56 bits, 7 bytes without a CRC, and the length field counts them too. The
    // length must therefore be at least 7, or the subtraction wraps around, and at most 8191 to
    // fit in 13 bits.
    return Bytes()
        .Append(Bits().Put(12, 0xFFF).Put(1, 0).Put(2, 0).Put(1, 1).Put(2, 1).Put(4, 3).Put(1, 0).Put(3, 2)
                    .Put(4, 0).Put(13, length).Put(11, 0x7FF).Put(2, 0).Done(false))
        .Zeros(length - 7);
}

TEST(Adts, HeaderAndAverageBitRate) {
    AudioProperties a;
    ASSERT_TRUE(ReadAdts(Span(Bytes().Append(AdtsFrame(256)).Append(AdtsFrame(256))), &a));
    EXPECT_EQ(a.sampleRate, 48000u);
    EXPECT_EQ(a.channels, 2u);
    EXPECT_EQ(a.bitRate, 96000u);  // 256 bytes per 1024 samples at 48 kHz
}

TEST(Latm, StreamMuxConfigGivesRateAndChannels) {
    // The length 20 counts what follows the first 3 bytes. The fields fill 7 bytes, and 7 + 16 =
    // 23 = 3 + 20. Object type 2 is AAC LC, rate index 4 is 44100 Hz.
    const Bytes latm = Bytes()
                           .Append(Bits().Put(11, 0x2B7).Put(13, 20).Flag(false).Flag(false).Flag(true).Put(6, 0)
                                       .Put(4, 0).Put(3, 0).Put(5, 2).Put(4, 4).Put(4, 2).Done(false))
                           .Zeros(16);
    AudioProperties a;
    ASSERT_TRUE(ReadLatm(Span(latm), &a));
    EXPECT_EQ(a.sampleRate, 44100u);
    EXPECT_EQ(a.channels, 2u);
}

TEST(Dts, CoreHeader) {
    // 48 kHz, 5.1 (AMODE 9 plus LFE), 768 kbit/s, 16 blocks.
    Bits b;
    // Block count and frame size are stored less 1: 15 means 16 blocks, 2012 means 2013 bytes.
    // Codes 13 and 15 are 48 kHz and 768 kbit/s.
    b.Put(1, 1).Put(5, 31).Put(1, 0).Put(7, 15).Put(14, 2012).Put(6, 9).Put(4, 13).Put(5, 15);
    b.Put(10, 0).Put(2, 1);
    const Bytes frame = Bytes().BE32(0x7FFE8001).Append(b.Done(false)).Zeros(8);
    // The same header with the bytes of every 16-bit word swapped, as some
    // writers store it.
    Bytes swapped;
    // The sync word 7F FE 80 01 becomes FE 7F 01 80. An odd last byte, here only filler, is left
    // out.
    for (size_t i = 0; i + 1 < frame.size(); i += 2) swapped.U8(frame.data()[i + 1]).U8(frame.data()[i]);
    for (const Bytes& stored : {frame, swapped}) {
        AudioProperties a;
        ASSERT_TRUE(ReadDts(Span(stored), &a));
        EXPECT_EQ(a.sampleRate, 48000u);
        EXPECT_EQ(a.channels, 6u);
        EXPECT_EQ(a.bitRate, 768000u);
        // 16 blocks of 32 samples per channel.
        EXPECT_EQ(a.frameSamples, 512u);
    }
}

// The info byte has, from the top, 2 bits for the sample size, 2 for the rate, an unused bit and 3
// for channels less 1. 0x65 is 01 10 0 101: 20 bits, 44100 Hz, 6 channels.
struct LpcmCase {
    uint8_t info;
    uint32_t bits, rate, channels;
};

class DvdLpcm : public ::testing::TestWithParam<LpcmCase> {};

TEST_P(DvdLpcm, InfoByte) {
    AudioProperties a;
    ASSERT_TRUE(ReadDvdLpcm(GetParam().info, &a));
    EXPECT_EQ(a.bitsPerSample, GetParam().bits);
    EXPECT_EQ(a.sampleRate, GetParam().rate);
    EXPECT_EQ(a.channels, GetParam().channels);
}

INSTANTIATE_TEST_SUITE_P(Fields, DvdLpcm,
                         ::testing::Values(LpcmCase{0x01, 16, 48000, 2}, LpcmCase{0x90, 24, 96000, 1},
                                           LpcmCase{0x65, 20, 44100, 6}));

TEST(DvdLpcmQuantisation, ReservedIsRejected) {
    AudioProperties a;
    // 0xC1 has 11 in the two top bits, a sample size code without a meaning; the rate and channel
    // bits are valid.
    EXPECT_FALSE(ReadDvdLpcm(0xC1, &a));
}

TEST(BdLpcm, HeaderFields) {
    AudioProperties a;
    ASSERT_TRUE(ReadBdLpcm(Span(Bytes().BE16(960).U8(0x31).U8(0x40)), &a));  // stereo, 48 kHz, 16 bit
    EXPECT_EQ(a.channels, 2u);
    EXPECT_EQ(a.sampleRate, 48000u);
    EXPECT_EQ(a.bitsPerSample, 16u);
    // The third byte has the channel layout in its upper half (9) and the rate in its lower half
    // (5); the top 2 bits of the fourth, 11, mean 24 bit.
    ASSERT_TRUE(ReadBdLpcm(Span(Bytes().BE16(960).U8(0x95).U8(0xC0)), &a));  // 3/2+LFE, 192 kHz, 24 bit
    EXPECT_EQ(a.channels, 6u);
    EXPECT_EQ(a.sampleRate, 192000u);
    EXPECT_EQ(a.bitsPerSample, 24u);
    // The header stops after 3 bytes, before the one with the sample size.
    EXPECT_FALSE(ReadBdLpcm(Span(Bytes().BE16(960).U8(0x32)), &a));
}

TEST(WaveFormat, PcmAndCodedLayouts) {
    AudioProperties a;
    ReadDvdLpcm(0x01, &a);
    // Two bytes longer than the 18 of the structure and filled with zeros, so that a write past
    // the end shows in w[18].
    uint8_t w[20] = {};
    a.WriteWaveFormat(w);
    EXPECT_EQ(w[0] | (w[1] << 8), 1);
    EXPECT_EQ(w[2], 2);
    EXPECT_EQ(w[12], 4);  // block align: 2 channels of 2 bytes
    // 48000 * 4 = 192000 bytes per second, stored low byte first. It is 0x2EE00 and does not fit
    // in 16 bits, so the third byte counts.
    EXPECT_EQ(w[8] | (w[9] << 8) | (w[10] << 16), 192000);
    EXPECT_EQ(w[18], 0);  // only 18 bytes are written
}

}  // namespace
