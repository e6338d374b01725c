// FLV parser: audio tag flags, the picture headers of every video codec,
// AMF0 metadata with every value type, timestamps, the end of the walk,
// hostile sizes, the detector, header cost on a large file and real files
// made with ffmpeg (tests/media/flash).
#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <limits>
#include <optional>
#include <string_view>

#include "io/Readers.h"
#include "parsers/flash/Amf0.h"
#include "parsers/flash/FlvParser.h"
#include "common/Harness.h"
#include "unit/flash/FlashTestSupport.h"

namespace zan {
namespace {

using namespace flashtest;

// The sequence parameter sets of ffmpeg/libx264 files: 640x360 Baseline,
// 1920x1080 High (cropped from 1088), 720x576 interlaced High 4:2:2.
const Bytes kSps640x360 = {0x67, 0x42, 0xc0, 0x1e, 0xda, 0x02, 0x80, 0xbf, 0xe5, 0xc0, 0x44, 0x00, 0x00,
                           0x03, 0x00, 0x04, 0x00, 0x00, 0x03, 0x00, 0xc8, 0x3c, 0x58, 0xba, 0x80};
const Bytes kSps1080High = {0x67, 0x64, 0x00, 0x28, 0xac, 0xd9, 0x40, 0x78, 0x02, 0x27, 0xe5, 0xc0, 0x44, 0x00,
                            0x00, 0x03, 0x00, 0x04, 0x00, 0x00, 0x03, 0x00, 0xc8, 0x3c, 0x60, 0xc6, 0x58};
const Bytes kSps576i422 = {0x67, 0x7a, 0x00, 0x1e, 0xbc, 0xd9, 0x40, 0xb4, 0x24, 0xd8, 0x08, 0x80,
                           0x00, 0x00, 0x03, 0x00, 0x80, 0x00, 0x00, 0x19, 0x0f, 0x8a, 0x14, 0xcb};

// Video tag data of an H.264 sequence header: key frame + codec 7, AVC
// packet type 0, composition time 0, then the configuration record.
Bytes AvcSequenceHeader(const Bytes& sps) {
    Bytes b;
    b.U8(0x17).U8(0).BE24(0);
    b.U8(1).U8(sps[1]).U8(sps[2]).U8(sps[3]).U8(0xFF).U8(0xE1).BE16(static_cast<uint16_t>(sps.size())).Append(sps);
    b.U8(1).BE16(4).U8(0x68).U8(0xCE).U8(0x3C).U8(0x80);
    return b;
}

// VP6 tag data: codec byte, adjustment byte, [alpha offset], frame header.
Bytes Vp6Picture(uint8_t codec, uint8_t adjust, uint8_t rows, uint8_t cols, bool simpleProfile = false,
                 bool key = true) {
    Bytes b;
    b.U8(static_cast<uint8_t>(0x10 | codec)).U8(adjust);
    if (codec == 5) b.BE24(0x000100);
    b.U8(key ? 0x40 : 0xC0);                    // frame type, quantizer
    b.U8(simpleProfile ? 0x30 : 0x36);          // version 6, profile bits
    if (simpleProfile) b.BE16(0x0100);          // coefficient offset
    b.U8(rows).U8(cols).U8(rows).U8(cols).Zeros(4);
    return b;
}

Bytes MetaEntries(double duration, double width = 0, double height = 0) {
    Bytes e = AmfNumberEntry("duration", duration);
    if (width != 0) e.Append(AmfNumberEntry("width", width)).Append(AmfNumberEntry("height", height));
    return e;
}

// ---- audio -------------------------------------------------------------------

struct AudioCase {
    uint8_t flags;
    const char* name;
    uint32_t codecId;
    uint32_t rate;
    uint16_t channels;
    uint16_t bits;
    // Linear PCM: bits x channels x rate; compressed audio without a frame
    // header or metadata that gives its rate: none.
    uint32_t bitRate;
};

class FlvAudioFlags : public ::testing::TestWithParam<AudioCase> {};

TEST_P(FlvAudioFlags, GiveTheStream) {
    const AudioCase& c = GetParam();
    auto l = zantest::Load<FlvParser>(FlvHeader(0x04).Append(AudioTag(0, Bytes().U8(c.flags).Zeros(8))));
    ASSERT_TRUE(l.ok());
    ZanStreamFormat format{};
    const auto info = StreamOfKind(l, ZAN_STREAM_AUDIO, &format);
    ASSERT_TRUE(info);
    EXPECT_EQ(zantest::CodecName(*info), c.name);
    EXPECT_EQ(format.codecId, c.codecId);
    EXPECT_EQ(info->format.audio.samplesPerSec, c.rate);
    EXPECT_EQ(info->format.audio.channels, c.channels);
    EXPECT_EQ(info->format.audio.bitsPerSample, c.bits);
    EXPECT_EQ(info->format.audio.avgBytesPerSec, c.rate * c.channels * c.bits / 8);
    EXPECT_EQ(format.format.audio.avgBytesPerSec, c.rate * c.channels * c.bits / 8);
    EXPECT_EQ(info->format.audio.formatTag, 0);
    EXPECT_EQ(info->format.audio.blockAlign, 0);
    EXPECT_EQ(format.format.audio.bitRate, c.bitRate);
    EXPECT_EQ(l.U32(KeyAudioBitRate), c.bitRate);
    EXPECT_EQ(l.U32(KeyMediaType), 519u);
}

INSTANTIATE_TEST_SUITE_P(Formats, FlvAudioFlags,
                         ::testing::Values(AudioCase{0x2F, "MPEG Layer-3", 0x100007, 44100, 2, 16, 0},
                                           AudioCase{0x0E, "PCM", 0x100001, 44100, 1, 16, 705600},
                                           AudioCase{0x30, "PCM", 0x100001, 5500, 1, 8, 44000},
                                           AudioCase{0x1B, "ADPCM", 0x100003, 22050, 2, 16, 0},
                                           AudioCase{0x19, "ADPCM", 0x100003, 22050, 2, 8, 0},
                                           AudioCase{0x26, "MPEG Layer-3", 0x100007, 11025, 1, 16, 0},
                                           // Rates fixed by the format: Nellymoser 16 and 8 kHz, Speex.
                                           AudioCase{0x42, "Nellymoser", 0x100029, 16000, 1, 16, 0},
                                           AudioCase{0x52, "Nellymoser", 0x100029, 8000, 1, 16, 0},
                                           AudioCase{0x6E, "Nellymoser", 0x100029, 44100, 1, 16, 0},
                                           AudioCase{0xB2, "UnKnown", 0, 16000, 1, 16, 0},
                                           AudioCase{0x7E, "UnKnown", 0, 44100, 1, 16, 0},
                                           // AAC whose sequence header is not usable (object type 0):
                                           // the flags' fixed values.
                                           AudioCase{0xAF, "AAC", 0x100010, 44100, 2, 16, 0}),
                         [](const auto& info) { return "flags" + std::to_string(info.param.flags); });

TEST(FlvParser, AacSequenceHeaderGivesRateAndChannels) {
    struct Case {
        uint8_t asc0, asc1;
        uint32_t rate;
        uint16_t channels;
    };
    // LC 48000 stereo; LC 16000 mono; LC 22050 5.1; HE-AAC (object type 5)
    // core 24000 with SBR at 48000, stereo.
    for (const Case c : {Case{0x11, 0x90, 48000, 2}, Case{0x14, 0x08, 16000, 1}, Case{0x13, 0xB0, 22050, 6}}) {
        auto l =
            zantest::Load<FlvParser>(FlvHeader(0x04).Append(AudioTag(0, Bytes().U8(0xAF).U8(0).U8(c.asc0).U8(c.asc1))));
        ASSERT_TRUE(l.ok());
        const auto info = StreamOfKind(l, ZAN_STREAM_AUDIO);
        ASSERT_TRUE(info);
        EXPECT_EQ(info->format.audio.samplesPerSec, c.rate);
        EXPECT_EQ(info->format.audio.channels, c.channels);
    }
    auto he = zantest::Load<FlvParser>(FlvHeader(0x04).Append(AudioTag(0, Bytes().U8(0xAF).U8(0).BE32(0x2B098800))));
    ASSERT_TRUE(he.ok());
    EXPECT_EQ(StreamOfKind(he, ZAN_STREAM_AUDIO)->format.audio.samplesPerSec, 48000u);
}

TEST(FlvParser, AacSequenceHeaderAfterRawFramesIsStillRead) {
    Bytes file = FlvHeader(0x04);
    file.Append(AudioTag(0, Bytes().U8(0xAF).U8(1).Zeros(6)));
    file.Append(AudioTag(23, Bytes().U8(0xAF).U8(0).U8(0x14).U8(0x08)));
    auto l = zantest::Load<FlvParser>(file);
    ASSERT_TRUE(l.ok());
    EXPECT_EQ(l.StreamCount(), 1u);
    EXPECT_EQ(StreamOfKind(l, ZAN_STREAM_AUDIO)->format.audio.samplesPerSec, 16000u);
}

TEST(FlvParser, Mp3FrameHeaderGivesRateAndChannels) {
    struct Case {
        uint8_t flags;
        uint32_t frame;
        uint32_t rate;
        uint16_t channels;
    };
    // MPEG-1 48 kHz stereo and MPEG-2 22.05 kHz mono under flags that say
    // 44100 Hz stereo; an MP3 8 kHz tag (format 14) with an MPEG-2.5 frame.
    for (const Case c : {Case{0x2F, 0xFFFB9400, 48000, 2}, Case{0x2F, 0xFFF380C0, 22050, 1},
                         Case{0xE2, 0xFFE388C0, 8000, 1}}) {
        auto l =
            zantest::Load<FlvParser>(FlvHeader(0x04).Append(AudioTag(0, Bytes().U8(c.flags).BE32(c.frame).Zeros(8))));
        ASSERT_TRUE(l.ok());
        const auto info = StreamOfKind(l, ZAN_STREAM_AUDIO);
        ASSERT_TRUE(info);
        EXPECT_EQ(info->format.audio.samplesPerSec, c.rate) << std::hex << c.frame;
        EXPECT_EQ(info->format.audio.channels, c.channels);
    }
}

// Where the audio bit rate comes from: linear PCM is bits x channels x
// rate; compressed audio takes its MP3 frame header, else the metadata's
// audiodatarate (kilobits per second, as videodatarate), else nothing. The
// metadata may stand before or after the first audio tag.
TEST(FlvParser, AudioBitRateFromTheFrameHeaderOrTheMetadata) {
    struct Case {
        const char* label;
        Bytes audio;  // audio tag data
        std::optional<double> dataRate;
        bool metadataFirst;
        uint32_t bitRate;
    };
    const Bytes mp3 = Bytes().U8(0x2F).BE32(0xFFFB9400).Zeros(8);  // MPEG-1 Layer III, 128 kbit/s, 48 kHz
    const Bytes aac = Bytes().U8(0xAF).U8(0).U8(0x11).U8(0x90);
    const Bytes pcm = Bytes().U8(0x3E).Zeros(8);                   // PCM little-endian, 44100 Hz 16-bit mono
    const Case cases[] = {
        {"Mp3FrameHeader", mp3, std::nullopt, true, 128000},
        {"Mp3FrameHeaderBeforeMetadata", mp3, 125.0, true, 128000},
        {"Mp3WithoutFrameHeader", Mp3Audio(), 64.0, true, 64000},
        {"AacMetadata", aac, 96.0, true, 96000},
        {"AacMetadataAfterTheTag", aac, 23.4375, false, 23437},  // truncated
        {"AacWithoutMetadataRate", aac, std::nullopt, true, 0},
        {"PcmKeepsTheProduct", pcm, 500.0, true, 705600},
    };
    for (const Case& c : cases) {
        Bytes entries = MetaEntries(1.0);
        if (c.dataRate) entries.Append(AmfNumberEntry("audiodatarate", *c.dataRate));
        Bytes file = FlvHeader(0x04);
        if (c.metadataFirst) file.Append(ScriptTag(0, OnMetaData(entries)));
        file.Append(AudioTag(0, c.audio));
        if (!c.metadataFirst) file.Append(ScriptTag(0, OnMetaData(entries)));
        auto l = zantest::Load<FlvParser>(file);
        ASSERT_TRUE(l.ok()) << c.label;
        ZanStreamFormat format{};
        ASSERT_TRUE(StreamOfKind(l, ZAN_STREAM_AUDIO, &format)) << c.label;
        EXPECT_EQ(format.format.audio.bitRate, c.bitRate) << c.label;
        EXPECT_EQ(l.U32(KeyAudioBitRate), c.bitRate) << c.label;
    }
}

// ---- video -------------------------------------------------------------------

struct VideoCase {
    const char* label;
    Bytes data;
    const char* name;
    uint32_t codecId;
    uint32_t width, height;
};

class FlvVideoHeaders : public ::testing::TestWithParam<VideoCase> {};

TEST_P(FlvVideoHeaders, GiveCodecAndPictureSize) {
    const VideoCase& c = GetParam();
    auto l = zantest::Load<FlvParser>(FlvHeader(0x01).Append(VideoTag(0, c.data)));
    ASSERT_TRUE(l.ok());
    ZanStreamFormat format{};
    const auto info = StreamOfKind(l, ZAN_STREAM_VIDEO, &format);
    ASSERT_TRUE(info);
    EXPECT_EQ(zantest::CodecName(*info), c.name);
    EXPECT_EQ(format.codecId, c.codecId);
    EXPECT_EQ(info->format.video.width, c.width);
    EXPECT_EQ(info->format.video.height, c.height);
    EXPECT_EQ(format.format.video.width, c.width);
    EXPECT_EQ(format.format.video.height, c.height);
    EXPECT_EQ(l.StreamCount(), 1u);
}

INSTANTIATE_TEST_SUITE_P(
    Codecs, FlvVideoHeaders,
    ::testing::Values(VideoCase{"SorensonCode1", SorensonPicture(1, 640, 480), "FLV1", 0x10016, 640, 480},
                      // Size code 2 (352x288): start code, version, reference 0, code 010.
                      VideoCase{"SorensonCode0", SorensonPicture(0, 200, 100), "FLV1", 0x10016, 200, 100},
                      VideoCase{"SorensonCode2", SorensonPicture(2), "FLV1", 0x10016, 352, 288},
                      VideoCase{"SorensonCode6", SorensonPicture(6), "FLV1", 0x10016, 160, 120},
                      VideoCase{"Screen", Bytes{0x13, 0x31, 0x40, 0x30, 0xF0, 0, 0}, "Screen video", 0x10022, 320, 240},
                      VideoCase{"Screen2", Bytes{0x16, 0x32, 0x80, 0x31, 0xE0, 0, 0}, "Screen video", 0x10022, 640,
                                480},
                      // 40 x 23 macroblocks cut by 0 and 8 pixels: 640 x 360, not 368.
                      VideoCase{"Vp6", Vp6Picture(4, 0x08, 23, 40), "FLV4", 0x10017, 640, 360},
                      VideoCase{"Vp6SimpleProfile", Vp6Picture(4, 0x08, 23, 40, true), "FLV4", 0x10017, 640, 360},
                      VideoCase{"Vp6Alpha", Vp6Picture(5, 0x40, 15, 20), "FLV4", 0x10017, 316, 240},
                      VideoCase{"H264Baseline", AvcSequenceHeader(kSps640x360), "H.264", 0x10001, 640, 360},
                      VideoCase{"H264HighCropped", AvcSequenceHeader(kSps1080High), "H.264", 0x10001, 1920, 1080},
                      VideoCase{"H264Interlaced422", AvcSequenceHeader(kSps576i422), "H.264", 0x10001, 720, 576}),
    [](const auto& info) { return std::string(info.param.label); });

TEST(FlvParser, H264SequenceHeaderSetsProfileAttributes) {
    auto l = zantest::Load<FlvParser>(FlvHeader(0x01).Append(VideoTag(0, AvcSequenceHeader(kSps1080High))));
    ASSERT_TRUE(l.ok());
    EXPECT_EQ(l.U32(KeyH264Profile), 100u);
    EXPECT_EQ(l.U32(KeyH264Level), 40u);
}

TEST(FlvParser, UnreadablePictureHeadersAreSkippedUntilOneReads) {
    Bytes file = FlvHeader(0x01);
    file.Append(VideoTag(0, SorensonPicture(5, 0, 0, 0)));              // start code bit 16 clear
    file.Append(VideoTag(40, Vp6Picture(4, 0, 10, 10, false, false)));  // VP6 inter frame
    file.Append(VideoTag(80, Bytes{0x27, 0x01, 0, 0, 0, 0, 0, 0, 1}));  // H.264 NAL units
    file.Append(VideoTag(120, Bytes{0x24, 0x00}));                      // VP6 cut short
    file.Append(VideoTag(160, SorensonPicture(3)));
    auto l = zantest::Load<FlvParser>(file);
    ASSERT_TRUE(l.ok());
    const auto info = StreamOfKind(l, ZAN_STREAM_VIDEO);
    ASSERT_TRUE(info);
    EXPECT_EQ(zantest::CodecName(*info), "FLV1");
    EXPECT_EQ(info->format.video.width, 176u);
    EXPECT_EQ(l.StreamCount(), 1u);
    EXPECT_EQ(l.Duration(), 160u);
}

TEST(FlvParser, H264WithoutSequenceHeaderIsNamedAfterTheTries) {
    Bytes file = FlvHeader(0x01);
    for (uint32_t i = 0; i < FlvParser::kMaxHeaderTries; ++i) file.Append(VideoTag(i * 40, Bytes{0x27, 1, 0, 0, 0}));
    auto l = zantest::Load<FlvParser>(file);
    ASSERT_TRUE(l.ok());
    const auto info = StreamOfKind(l, ZAN_STREAM_VIDEO);
    ASSERT_TRUE(info);
    EXPECT_EQ(zantest::CodecName(*info), "H.264");
    EXPECT_EQ(info->format.video.width, 0u);
}

// H.264 is H.264 from its first tag: a video-only file with a few tags and
// no sequence header is described, and with audio and metadata the video
// stream is named; a sequence header that comes later still gives the size.
TEST(FlvParser, H264IsNamedFromItsFirstTag) {
    const Bytes nalUnits = Bytes{0x27, 1, 0, 0, 0, 0, 0, 0, 1};
    {
        Bytes file = FlvHeader(0x01);
        for (uint32_t i = 0; i < 3; ++i) file.Append(VideoTag(i * 40, nalUnits));
        auto l = zantest::Load<FlvParser>(file);
        ASSERT_TRUE(l.ok());
        const auto info = StreamOfKind(l, ZAN_STREAM_VIDEO);
        ASSERT_TRUE(info);
        EXPECT_EQ(zantest::CodecName(*info), "H.264");
        EXPECT_EQ(l.StreamCount(), 1u);
    }
    {
        Bytes file = FlvHeader();
        file.Append(ScriptTag(0, OnMetaData(MetaEntries(2.0, 320, 240))));
        file.Append(VideoTag(0, nalUnits)).Append(AudioTag(0, Mp3Audio())).Append(VideoTag(40, nalUnits));
        auto l = zantest::Load<FlvParser>(file);
        ASSERT_TRUE(l.ok());
        ZanStreamFormat format{};
        const auto info = StreamOfKind(l, ZAN_STREAM_VIDEO, &format);
        ASSERT_TRUE(info);
        EXPECT_EQ(zantest::CodecName(*info), "H.264");
        EXPECT_EQ(format.codecId, 0x10001u);
        EXPECT_EQ(info->format.video.width, 320u);
        EXPECT_EQ(l.StreamCount(), 2u);
    }
    {
        Bytes file = FlvHeader(0x01);
        file.Append(VideoTag(0, nalUnits)).Append(VideoTag(40, AvcSequenceHeader(kSps640x360)));
        auto l = zantest::Load<FlvParser>(file);
        ASSERT_TRUE(l.ok());
        const auto info = StreamOfKind(l, ZAN_STREAM_VIDEO);
        ASSERT_TRUE(info);
        EXPECT_EQ(info->format.video.width, 640u);
        EXPECT_EQ(l.StreamCount(), 1u);
    }
}

TEST(FlvParser, OnlyUndecodableVideoFails) {
    // Codec 1 (JPEG) has no picture header that is read: nothing found.
    Bytes file = FlvHeader(0x01);
    for (int i = 0; i < 40; ++i) file.Append(VideoTag(i, Bytes{0x11, 0xFF, 0xD8}));
    auto l = zantest::Load<FlvParser>(file);
    EXPECT_FALSE(l.ok());
    EXPECT_EQ(l.U32(KeyMediaType), 0u);
}

// ---- metadata ----------------------------------------------------------------

TEST(FlvParser, MetadataDurationWinsOverTimestamps) {
    Bytes file = FlvHeader();
    file.Append(ScriptTag(0, OnMetaData(MetaEntries(12.5))));
    file.Append(AudioTag(0, Mp3Audio()));
    file.Append(AudioTag(20000, Mp3Audio()));
    auto l = zantest::Load<FlvParser>(file);
    ASSERT_TRUE(l.ok());
    EXPECT_EQ(l.Duration(), 12500u);
}

TEST(FlvParser, WithoutMetadataTheLastTimestampWithItsExtensionIsTheDuration) {
    // 0x01000010 ms is past 2^24: the extension byte must not be dropped.
    Bytes file = FlvHeader(0x04);
    file.Append(AudioTag(0, Mp3Audio()));
    file.Append(AudioTag(0x00FFFFF0, Mp3Audio()));
    file.Append(AudioTag(0x01000010, Mp3Audio()));
    auto l = zantest::Load<FlvParser>(file);
    ASSERT_TRUE(l.ok());
    EXPECT_EQ(l.Duration(), 0x01000010u);
}

TEST(FlvParser, MetadataDurationsAreClamped) {
    struct Case {
        double seconds;
        uint32_t ms;  // the last timestamp (7000) when the value says nothing
    };
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    for (const Case c : {Case{nan, 7000}, Case{-3.0, 7000}, Case{0.0, 7000}, Case{1e300, UINT32_MAX},
                         Case{inf, UINT32_MAX}, Case{4294967.2955, UINT32_MAX}, Case{0.0005, 7000},
                         Case{20000.0, 20000000},
                         // 2.025 is stored as 2.02499999...: the product rounds to
                         // 2025.0 in double precision on every build.
                         Case{2.025, 2025}, Case{1.020999, 1020}}) {
        Bytes file = FlvHeader(0x04);
        file.Append(ScriptTag(0, OnMetaData(MetaEntries(c.seconds))));
        file.Append(AudioTag(0, Mp3Audio()));
        file.Append(AudioTag(7000, Mp3Audio()));
        auto l = zantest::Load<FlvParser>(file);
        ASSERT_TRUE(l.ok());
        EXPECT_EQ(l.Duration(), c.ms) << c.seconds;
    }
}

TEST(FlvParser, MetadataVideoValuesCompleteTheVideoStream) {
    Bytes entries = MetaEntries(3.0, 1280, 720);
    entries.Append(AmfNumberEntry("videodatarate", 781.25)).Append(AmfNumberEntry("framerate", 29.97));
    for (const bool videoFirst : {false, true}) {
        Bytes file = FlvHeader();
        const Bytes video = VideoTag(0, AvcSequenceHeader(kSps640x360));
        if (videoFirst) file.Append(video);
        file.Append(ScriptTag(0, OnMetaData(entries)));
        if (!videoFirst) file.Append(video);
        file.Append(AudioTag(0, Mp3Audio()));
        auto l = zantest::Load<FlvParser>(file);
        ASSERT_TRUE(l.ok());
        // One video stream either way; the picture header's size wins.
        EXPECT_EQ(l.StreamCount(), 2u) << videoFirst;
        ZanStreamFormat format{};
        const auto info = StreamOfKind(l, ZAN_STREAM_VIDEO, &format);
        ASSERT_TRUE(info);
        EXPECT_EQ(zantest::CodecName(*info), "H.264");
        EXPECT_EQ(info->format.video.width, 640u);
        EXPECT_EQ(info->format.video.height, 360u);
        EXPECT_EQ(format.format.video.bitRate, 781250u);
        EXPECT_DOUBLE_EQ(format.format.video.frameRate, 29.97);
        EXPECT_EQ(l.Duration(), 3000u);
    }
}

// Without a frame rate in the metadata the rate is the average over the
// picture tags walked: the AVC sequence header and end of sequence and
// video command frames carry no picture and do not count.
TEST(FlvParser, WithoutMetadataFrameRateTheTimestampsGiveIt) {
    struct Case {
        const char* label;
        double metadataRate;  // 0: no metadata at all
        double fps;
    };
    for (const Case c : {Case{"NoMetadata", 0, 30000.0 / 1001}, Case{"MetadataRateWins", 25, 25}}) {
        Bytes file = FlvHeader(0x01);
        if (c.metadataRate != 0) file.Append(ScriptTag(0, OnMetaData(AmfNumberEntry("framerate", c.metadataRate))));
        file.Append(VideoTag(0, AvcSequenceHeader(kSps640x360)));
        uint32_t last = 0;
        for (int i = 0; i < 90; ++i) {
            last = static_cast<uint32_t>(i * 1001.0 / 30 + 0.5);
            file.Append(VideoTag(last, Bytes{static_cast<uint8_t>(i == 0 ? 0x17 : 0x27), 1, 0, 0, 0, 0, 0, 0, 1, 0x65}));
        }
        file.Append(VideoTag(last + 2000, Bytes{0x57, 0}));            // command frame
        file.Append(VideoTag(last + 4000, Bytes{0x17, 2, 0, 0, 0}));  // end of sequence
        auto l = zantest::Load<FlvParser>(file);
        ASSERT_TRUE(l.ok()) << c.label;
        ZanStreamFormat format{};
        const auto info = StreamOfKind(l, ZAN_STREAM_VIDEO, &format);
        ASSERT_TRUE(info);
        EXPECT_NEAR(format.format.video.frameRate, c.fps, c.fps * 0.001) << c.label;
        EXPECT_DOUBLE_EQ(info->format.video.frameRate, format.format.video.frameRate) << c.label;
    }
}

// Header flags 0 and metadata that names no stream: the file may hold
// either kind, so the walk looks for both. Flags that announce audio only
// end the walk at the audio stream.
TEST(FlvParser, FileThatAnnouncesNoStreamIsWalkedForBoth) {
    struct Case {
        uint8_t flags;
        uint32_t streams;
    };
    for (const Case c : {Case{0x00, 2}, Case{0x04, 1}, Case{0x05, 2}}) {
        Bytes file = FlvHeader(c.flags);
        file.Append(ScriptTag(0, OnMetaData(MetaEntries(1.0))));
        file.Append(AudioTag(0, Mp3Audio())).Append(AudioTag(20, Mp3Audio()));
        file.Append(VideoTag(40, SorensonPicture(3)));
        auto l = zantest::Load<FlvParser>(file);
        ASSERT_TRUE(l.ok());
        EXPECT_EQ(l.StreamCount(), c.streams) << int{c.flags};
    }
}

// The descriptive strings of onMetaData, as ffmpeg writes its -metadata
// tags there: keys compared without regard to case, the first of each
// attribute wins, values that are not strings are not text.
TEST(FlvParser, MetadataTextGoesToTheTagKeys) {
    const auto text = [](std::string_view key, std::string_view value) { return AmfKey(key).Append(AmfString(value)); };
    Bytes entries = MetaEntries(1.0);
    entries.Append(text("title", "A Title")).Append(text("Artist", "An Artist")).Append(text("author", "Second"));
    entries.Append(text("album", "An Album")).Append(text("genre", "Jazz")).Append(text("comment", "A Comment"));
    entries.Append(text("description", "Second")).Append(text("copyright", "(c) Someone"));
    entries.Append(text("date", "2023")).Append(text("encoder", "Lavf59")).Append(text("rating", ""));
    entries.Append(AmfNumberEntry("year", 1999)).Append(text("title", "Second"));
    entries.Append(AmfKey("genre").U8(2).BE16(5).Text("\xC3\xA9t\xC3\xA9"));
    Bytes file = FlvHeader(0x04);
    file.Append(ScriptTag(0, OnMetaData(entries))).Append(AudioTag(0, Mp3Audio()));
    auto l = zantest::Load<FlvParser>(file);
    ASSERT_TRUE(l.ok());
    EXPECT_EQ(l.Text16(KeyTitle), u"A Title");
    EXPECT_EQ(l.Text16(KeyArtist), u"An Artist");
    EXPECT_EQ(l.Text16(KeyAlbum), u"An Album");
    EXPECT_EQ(l.Text16(KeyGenre), u"Jazz");
    EXPECT_EQ(l.Text16(KeyDescription), u"A Comment");
    EXPECT_EQ(l.Text16(KeyRights), u"(c) Someone");
    EXPECT_EQ(l.Text16(KeyYear), u"2023");
    EXPECT_FALSE(l.Has(KeyRating));
    EXPECT_EQ(l.Duration(), 1000u);

    // UTF-8 text.
    Bytes utf8 = FlvHeader(0x04);
    utf8.Append(ScriptTag(0, OnMetaData(AmfKey("title").U8(2).BE16(5).Text("\xC3\xA9t\xC3\xA9"))));
    utf8.Append(AudioTag(0, Mp3Audio()));
    auto u = zantest::Load<FlvParser>(utf8);
    ASSERT_TRUE(u.ok());
    EXPECT_EQ(u.Text16(KeyTitle), u"\u00E9t\u00E9");
}

// The same strings give the facts of a music library by their common
// names: the encoder ffmpeg names, the date as stored, the comment, and the
// other tags ffmpeg copies from -metadata.
TEST(FlvParser, MetadataTextGivesTheFacts) {
    const auto text = [](std::string_view key, std::string_view value) { return AmfKey(key).Append(AmfString(value)); };
    Bytes entries = MetaEntries(1.0);
    entries.Append(text("encoder", "Lavf59.27.100")).Append(text("date", "2021-05-04")).Append(text("comment", "Note"));
    entries.Append(text("album_artist", "Band")).Append(text("composer", "Writer")).Append(text("track", "3/12"));
    entries.Append(text("disc", "1/2")).Append(text("compilation", "1")).Append(AmfNumberEntry("TRACK", 9));
    Bytes file = FlvHeader(0x04);
    file.Append(ScriptTag(0, OnMetaData(entries))).Append(AudioTag(0, Mp3Audio()));
    auto l = zantest::Load<FlvParser>(file);
    ASSERT_TRUE(l.ok());
    EXPECT_EQ(l.Text16(KeyEncoder), u"Lavf59.27.100");
    EXPECT_EQ(l.Text16(KeyDate), u"2021-05-04");
    EXPECT_EQ(l.Text16(KeyYear), u"2021-05-04");  // key 109 as before: the text as it stands
    EXPECT_EQ(l.Text16(KeyComment), u"Note");
    EXPECT_EQ(l.Text16(KeyDescription), u"Note");
    EXPECT_EQ(l.Text16(KeyAlbumArtist), u"Band");
    EXPECT_EQ(l.Text16(KeyComposer), u"Writer");
    EXPECT_EQ(l.U32(KeyTrackNumber), 3u);
    EXPECT_EQ(l.U32(KeyTrackTotal), 12u);
    EXPECT_EQ(l.U32(KeyDiscNumber), 1u);
    EXPECT_EQ(l.U32(KeyDiscTotal), 2u);
    EXPECT_EQ(l.U32(KeyCompilation), 1u);
}

TEST(FlvParser, MetadataAloneDoesNotMakeAFile) {
    Bytes file = FlvHeader();
    file.Append(ScriptTag(0, OnMetaData(MetaEntries(3.0, 1280, 720))));
    file.Append(VideoTag(0, Bytes{0x11, 0xFF}));
    auto l = zantest::Load<FlvParser>(file);
    EXPECT_FALSE(l.ok());
}

// Every AMF0 value type before "duration": each is stepped over.
struct AmfCase {
    const char* label;
    Bytes value;  // type byte and value
};

class FlvAmfValues : public ::testing::TestWithParam<AmfCase> {};

TEST_P(FlvAmfValues, AreSteppedOver) {
    Bytes entries = AmfKey("before").Append(GetParam().value);
    entries.Append(AmfNumberEntry("duration", 4.25));
    Bytes file = FlvHeader(0x04);
    file.Append(ScriptTag(0, OnMetaData(entries)));
    file.Append(AudioTag(0, Mp3Audio()));
    file.Append(AudioTag(9000, Mp3Audio()));
    auto l = zantest::Load<FlvParser>(file);
    ASSERT_TRUE(l.ok());
    EXPECT_EQ(l.Duration(), 4250u);
}

INSTANTIATE_TEST_SUITE_P(
    Types, FlvAmfValues,
    ::testing::Values(
        AmfCase{"Number", Bytes().U8(0).BE64(DoubleBits(1.5))}, AmfCase{"Boolean", Bytes{1, 1}},
        AmfCase{"String", Bytes().U8(2).BE16(3).Text("abc")},
        AmfCase{"Object", Bytes().U8(3).Append(AmfNumberEntry("duration", 99)).Append(AmfEnd())},
        AmfCase{"ObjectInObject",
                Bytes().U8(3).Append(AmfKey("o")).U8(3).Append(AmfNumberEntry("x", 1)).Append(AmfEnd()).Append(AmfEnd())},
        AmfCase{"Null", Bytes{5}}, AmfCase{"Undefined", Bytes{6}}, AmfCase{"Reference", Bytes{7, 0, 1}},
        AmfCase{"EcmaArray", Bytes().U8(8).BE32(1).Append(AmfNumberEntry("width", 7)).Append(AmfEnd())},
        AmfCase{"StrictArray", Bytes().U8(10).BE32(3).U8(0).BE64(0).U8(5).Append(AmfString("s"))},
        AmfCase{"Date", Bytes().U8(11).BE64(DoubleBits(1e12)).BE16(0)},
        AmfCase{"LongString", Bytes().U8(12).BE32(5).Text("hello")},
        AmfCase{"Unsupported", Bytes{13}}, AmfCase{"Xml", Bytes().U8(15).BE32(2).Text("<a")},
        AmfCase{"TypedObject", Bytes().U8(16).BE16(1).Text("C").Append(AmfNumberEntry("y", 2)).Append(AmfEnd())},
        // keyframes as ffmpeg writes them with -flvflags add_keyframe_index.
        AmfCase{"KeyframeIndex", Bytes().U8(3).Append(AmfKey("times")).U8(10).BE32(1).U8(0).BE64(0)
                                   .Append(AmfKey("filepositions")).U8(10).BE32(1).U8(0).BE64(0).Append(AmfEnd())}),
    [](const auto& info) { return std::string(info.param.label); });

TEST(FlvParser, MetadataAsAnObjectIsRead) {
    Bytes body = AmfString("onMetaData").U8(3).Append(MetaEntries(2.0)).Append(AmfEnd());
    auto l = zantest::Load<FlvParser>(FlvHeader(0x04).Append(ScriptTag(0, body)).Append(AudioTag(0, Mp3Audio())));
    ASSERT_TRUE(l.ok());
    EXPECT_EQ(l.Duration(), 2000u);
}

TEST(FlvParser, OtherScriptTagsBeforeTheMetadataAreSkipped) {
    Bytes file = FlvHeader(0x04);
    file.Append(ScriptTag(0, AmfString("onCuePoint").U8(8).BE32(0).Append(MetaEntries(50)).Append(AmfEnd())));
    file.Append(ScriptTag(0, AmfString("onMetaDataX").U8(8).BE32(0).Append(MetaEntries(60)).Append(AmfEnd())));
    file.Append(ScriptTag(0, OnMetaData(MetaEntries(1.5))));
    file.Append(AudioTag(0, Mp3Audio()));
    auto l = zantest::Load<FlvParser>(file);
    ASSERT_TRUE(l.ok());
    EXPECT_EQ(l.Duration(), 1500u);
}

// ---- hostile input -------------------------------------------------------------

// Script tags that end the metadata reading early; each must return at
// once, keep what came before and leave the walk at the tag's end.
struct HostileCase {
    const char* label;
    Bytes body;
};

Bytes Nested(int depth) {
    Bytes b = AmfString("onMetaData").U8(8).BE32(1);
    for (int i = 0; i < depth; ++i) b.Append(AmfKey("o")).U8(3);
    return b;
}

class FlvHostileMetadata : public ::testing::TestWithParam<HostileCase> {};

TEST_P(FlvHostileMetadata, EndsTheReadingSafely) {
    Bytes file = FlvHeader(0x04);
    file.Append(ScriptTag(0, GetParam().body));
    file.Append(AudioTag(0, Mp3Audio()));
    file.Append(AudioTag(777, Mp3Audio()));
    const auto start = std::chrono::steady_clock::now();
    auto l = zantest::Load<FlvParser>(file);
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(2));
    ASSERT_TRUE(l.ok());
    EXPECT_EQ(l.Duration(), 777u);
    EXPECT_EQ(l.StreamCount(), 1u);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, FlvHostileMetadata,
    ::testing::Values(
        // A count of 2^32 - 1 in a tag cut after two entries.
        HostileCase{"HugeEcmaCount", AmfString("onMetaData").U8(8).BE32(0xFFFFFFFF).Append(AmfNumberEntry("a", 1))
                                         .Append(AmfNumberEntry("b", 2))},
        HostileCase{"HugeStrictArrayCount", AmfString("onMetaData").U8(8).BE32(1).Append(AmfKey("a")).U8(10)
                                                .BE32(0xFFFFFFFF).Fill(64, 5)},
        HostileCase{"NestedTenThousandDeep", Nested(10000)},
        HostileCase{"StringPastTheEnd", AmfString("onMetaData").U8(8).BE32(1).Append(AmfKey("s")).U8(2).BE16(0xFFFF)},
        HostileCase{"LongStringPastTheEnd",
                    AmfString("onMetaData").U8(8).BE32(1).Append(AmfKey("s")).U8(12).BE32(0xFFFFFFF0)},
        HostileCase{"KeyPastTheEnd", AmfString("onMetaData").U8(8).BE32(1).BE16(0xFFFF).Text("dur")},
        HostileCase{"NameOnly", AmfString("onMetaData")}, HostileCase{"Empty", Bytes{}},
        HostileCase{"AmfSwitch", AmfString("onMetaData").U8(8).BE32(1).Append(AmfKey("x")).U8(17).Zeros(8)}),
    [](const auto& info) { return std::string(info.param.label); });

TEST(FlvParser, DataSizesPastTheEndStopTheWalk) {
    // A tag claiming 16 MB in a short file, a cut tag header: no read
    // outside the file, what was found stands.
    for (const uint32_t size : {0xFFFFFFu, 100u, 6u}) {
        Bytes file = FlvHeader(0x04);
        file.Append(AudioTag(5, Mp3Audio()));
        file.Append(FlvTag(9, 10, Bytes{0x12, 0x00}, size));
        auto l = zantest::Load<FlvParser>(file);
        ASSERT_TRUE(l.ok()) << size;
        EXPECT_EQ(l.StreamCount(), 1u);
    }
}

TEST(FlvParser, CutInsideAnyTagGivesAClearResult) {
    Bytes file = FlvHeader();
    file.Append(ScriptTag(0, OnMetaData(MetaEntries(2.0, 640, 360))));
    file.Append(VideoTag(0, AvcSequenceHeader(kSps640x360)));
    file.Append(AudioTag(0, Bytes().U8(0xAF).U8(0).U8(0x11).U8(0x90)));
    for (size_t cut = 0; cut <= file.size(); ++cut) {
        const std::vector<uint8_t> part(file.vec().begin(), file.vec().begin() + static_cast<std::ptrdiff_t>(cut));
        auto l = zantest::Load<FlvParser>(part);
        const std::optional<uint32_t> type = l.U32(KeyMediaType);
        if (l.ok()) {
            EXPECT_EQ(type, 519u) << cut;
            EXPECT_GE(l.StreamCount(), 1u) << cut;
        } else {
            EXPECT_EQ(type, 0u) << cut;
        }
    }
}

TEST(FlvParser, BadSignaturesFail) {
    for (const Bytes& b : {Bytes{}, Bytes{'F', 'L'}, Bytes().Text("FLX").Zeros(20), Bytes().Text("GMW").Zeros(20),
                           FlvHeader().Zeros(3)}) {
        auto l = zantest::Load<FlvParser>(b);
        EXPECT_FALSE(l.ok());
        EXPECT_EQ(l.U32(KeyMediaType), 0u);
    }
}

TEST(FlvParser, BodyOffsetPastTheEndFails) {
    Bytes file = Bytes().Text("FLV").U8(1).U8(5).BE32(0xFFFFFFF0).BE32(0).Append(AudioTag(0, Mp3Audio()));
    auto l = zantest::Load<FlvParser>(file);
    EXPECT_FALSE(l.ok());
}

TEST(FlvParser, ConstructorSetsOnlyTheMediaType) {
    auto l = zantest::Load<FlvParser>(Bytes{});
    EXPECT_EQ(l.U32(KeyMediaType), 0u);
    uint32_t type = 0, size = 0;
    void* data = nullptr;
    EXPECT_NE(l->GetItem(KeySeekable, &type, &data, &size), 0u);
}

TEST(FlvDetector, FlvWithAnyVersion) {
    struct Case {
        Bytes bytes;
        MediaTypeCode code;
    };
    for (const Case& c : {Case{Bytes().Text("FLV").U8(1), 519}, Case{Bytes().Text("FLV").U8(0xFF), 519},
                          Case{Bytes{0x47, 0x4D, 0x57, 0x01}, 0}, Case{Bytes().Text("FL"), 0}, Case{Bytes{}, 0}}) {
        MemorySource memory(c.bytes.vec());
        SourceHandle handle(&memory);
        EXPECT_EQ(DetectFlv(handle, u"/x.flv"), c.code);
    }
}

// ---- header cost -----------------------------------------------------------------

TEST(FlvParser, LargeFileWithMetadataIsDescribedFromItsFirstTags) {
    zantest::TempDir dir;
    Bytes head = FlvHeader();
    head.Append(ScriptTag(0, OnMetaData(MetaEntries(3600.0, 640, 360))));
    head.Append(VideoTag(0, AvcSequenceHeader(kSps640x360)));
    head.Append(AudioTag(0, Bytes().U8(0xAF).U8(0).U8(0x11).U8(0x90)));
    // Then 1 GB of one media tag after another would follow: here one tag
    // that claims it, the rest of the file sparse.
    head.Append(FlvTag(9, 40, Bytes{0x27, 1}, 0xFFFFFF));
    const auto path = dir.WriteSparse("large.flv", head.vec(), uint64_t{1} << 30);
    ASSERT_FALSE(path.empty()) << "no sparse file";
    auto l = zantest::LoadFile<FlvParser>(path.string());
    ASSERT_TRUE(l.ok());
    EXPECT_EQ(l.Duration(), 3600000u);
    EXPECT_EQ(l.StreamCount(), 2u);
    EXPECT_LE(l.SystemReads(), 2u);
}

TEST(FlvParser, WalkWithoutMetadataReadsTagHeadersOnly) {
    // 2000 video tags of 4 KB after the first: the walk steps from header
    // to header and looks into none of them.
    zantest::TempDir dir;
    Bytes file = FlvHeader(0x01);
    file.Append(VideoTag(0, SorensonPicture(5)));
    const Bytes frame = Bytes().U8(0x22).Zeros(4096);
    for (uint32_t i = 1; i <= 2000; ++i) file.Append(VideoTag(i * 40, frame));
    const auto path = dir.Write("walk.flv", file.vec());
    auto l = zantest::LoadFile<FlvParser>(path.string());
    ASSERT_TRUE(l.ok());
    EXPECT_EQ(l.Duration(), 80000u);
    EXPECT_LE(l.SystemReads(), 2001u);
}

TEST(FlvParser, WalkEndsWhereZerosBegin) {
    // An audio tag, then a sparse gigabyte of zeros (a file set to its size
    // before it was written): the walk stops at the first tag of zeros, and
    // the duration is the last real tag's.
    zantest::TempDir dir;
    const auto path = dir.WriteSparse("zeros.flv", FlvHeader(0x04).Append(AudioTag(5, Mp3Audio())).vec(), uint64_t{1} << 30);
    ASSERT_FALSE(path.empty()) << "no sparse file";
    auto l = zantest::LoadFile<FlvParser>(path.string());
    ASSERT_TRUE(l.ok());
    EXPECT_EQ(l.Duration(), 5u);
    EXPECT_LE(l.SystemReads(), 2u);
}

// Endless empty tags of a type no writer uses (not zeros), made up as they
// are read: the walk ends at the tag limit.
class EmptyTagsSource final : public ByteSource {
public:
    explicit EmptyTagsSource(const Bytes& head) : head_(head.vec()) {}
    uint64_t GetSize() override { return uint64_t{1} << 30; }
    uint32_t Read(void* buffer, uint32_t count, uint32_t* got) override {
        uint32_t n = 0;
        if (ReadAt(position_, buffer, count, &n) == 0) return 0;
        position_ += n;
        *got = n;
        return 1;
    }
    uint32_t ReadAt(uint64_t offset, void* buffer, uint32_t count, uint32_t* got) override {
        if (offset >= GetSize() || count == 0) return 0;
        auto* out = static_cast<uint8_t*>(buffer);
        for (uint32_t i = 0; i < count; ++i) {
            const uint64_t at = offset + i;
            // After the head: tags of type 0x0F with no data, each followed
            // by a previous tag size of 0, 15 bytes each.
            out[i] = at < head_.size() ? head_[at] : ((at - head_.size()) % 15 == 0 ? 0x0F : 0);
        }
        *got = count;
        return 1;
    }
    uint32_t Seek(int64_t offset, uint32_t origin) override {
        if (origin != SeekBegin && origin != SeekCurrent) return 0;
        position_ = origin == SeekBegin ? static_cast<uint64_t>(offset) : position_ + static_cast<uint64_t>(offset);
        return 1;
    }

private:
    std::vector<uint8_t> head_;
    uint64_t position_ = 0;
};

TEST(FlvParser, WalkOfEmptyTagsEndsAtTheTagLimit) {
    EmptyTagsSource source(FlvHeader(0x04).Append(AudioTag(5, Mp3Audio())));
    const auto start = std::chrono::steady_clock::now();
    auto l = zantest::LoadFrom<FlvParser>(source);
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(30));
    ASSERT_TRUE(l.ok());
    EXPECT_EQ(l.Duration(), 0u);  // the empty tags' timestamps
}

// ---- real files --------------------------------------------------------------------

// ffmpeg's files (their streams are in the oracle of tests/media): with
// metadata the walk ends after the first tags; without it every tag header
// is read.
TEST(FlvRealFiles, MetadataEndsTheWalkEarly) {
    const struct {
        const char* file;
        uint64_t maxReads;
    } cases[] = {{"flv1_mp3_22k_mono.flv", 2},   {"h264_aac_640x360_48k.flv", 2},
                 {"mp3_44k_stereo.flv", 2},      {"mp3_48k_stereo.flv", 2},
                 {"aac_16k_mono.flv", 2},        {"adpcm_22k_mono.flv", 2},
                 {"aac_16k_mono_nometa.flv", 8}, {"h264_aac_64x48_2997_nometa.flv", 8},
                 {"mp3_22k_mono_tags.flv", 2}};
    for (const auto& c : cases) {
        auto l = zantest::LoadFile<FlvParser>(zantest::MediaFile(std::string("flash/") + c.file));
        ASSERT_TRUE(l.ok()) << c.file;
        EXPECT_LE(l.SystemReads(), c.maxReads) << c.file;
    }
}

// ffmpeg's -metadata tags, as ffprobe lists them for the file.
TEST(FlvRealFiles, TagsOfTheMetadata) {
    auto l = zantest::LoadFile<FlvParser>(zantest::MediaFile("flash/mp3_22k_mono_tags.flv"));
    ASSERT_TRUE(l.ok());
    EXPECT_EQ(l.Text16(KeyTitle), u"Flv Title");
    EXPECT_EQ(l.Text16(KeyArtist), u"Flv Artist");
    EXPECT_EQ(l.Text16(KeyAlbum), u"Flv Album");
    EXPECT_EQ(l.Text16(KeyGenre), u"Jazz");
    EXPECT_EQ(l.Text16(KeyDescription), u"Flv Comment");
    EXPECT_EQ(l.Text16(KeyRights), u"Flv Copyright");
    EXPECT_EQ(l.Text16(KeyYear), u"2023");
}

}  // namespace
}  // namespace zan
