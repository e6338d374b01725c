// Files made with oggenc, opusenc, flac, speexenc and ffmpeg (commands in
// tests/media/README.md); the expected values are those ffprobe reported
// when the files were made.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <string>

#include "unit/ogg/OggTestSupport.h"
#include "io/CodecIds.h"
#include "io/FileSource.h"
#include "parsers/ogg/OggParser.h"

namespace zan {
namespace {

using namespace zan::oggtest;

const std::filesystem::path kMedia = std::filesystem::path(ZAN_TEST_MEDIA_DIR) / "ogg";

struct RealFile {
    const char* file;
    MediaTypeCode code;
    uint32_t streams;  // record pairs; the audio record, if any, is the last
    const char16_t* codec;
    uint32_t codecId;
    uint32_t rate;
    uint16_t channels;
    uint32_t bitRate;  // nominal (Vorbis) or ffprobe's format bit rate (averaged)
    double ffprobeMs;
};

void PrintTo(const RealFile& f, std::ostream* os) { *os << f.file; }

const RealFile kFiles[] = {
    {"vorbis_oggenc_22k_mono.ogg", MediaOggAudio, 1, u"Vorbis", kCodecVorbis, 22050, 1, 48000, 2000.0},
    {"vorbis_comments_44k_stereo.oga", MediaOggAudio, 1, u"Vorbis", kCodecVorbis, 44100, 2, 64000, 2000.0},
    {"vorbis_ffmpeg_32k_mono.ogg", MediaOggAudio, 1, u"Vorbis", kCodecVorbis, 32000, 1, 48000, 2000.0},
    {"vorbis_noise_12s_22k.ogg", MediaOggAudio, 1, u"Vorbis", kCodecVorbis, 22050, 1, 64000, 12000.0},
    {"theora_vorbis.ogv", MediaOggTheora, 2, u"Vorbis", kCodecVorbis, 22050, 1, 32000, 2000.0},
    {"theora_only.ogv", MediaOggTheora, 1, nullptr, 0, 0, 0, 0, 2000.0},
    {"opus_opusenc_48k_mono.opus", MediaOggAudio, 1, u"Opus", kCodecNone, 48000, 1, 20788, 2006.5},
    {"opus_opusenc_44k_stereo.opus", MediaOggAudio, 1, u"Opus", kCodecNone, 48000, 2, 41696, 2006.5},
    {"opus_ffmpeg_16k.ogg", MediaOggAudio, 1, u"Opus", kCodecNone, 48000, 1, 19337, 2006.5},
    {"flac_ogg_16k_mono.oga", MediaOggAudio, 1, u"FLAC", kCodecFreeLossless, 16000, 1, 83924, 2000.0},
    {"flac_ffmpeg_22k.ogg", MediaOggAudio, 1, u"FLAC", kCodecFreeLossless, 22050, 1, 56572, 2000.0},
    {"speex_16k_mono.spx", MediaOggAudio, 1, u"Speex", kCodecNone, 16000, 1, 29440, 2008.9},
};

class OggRealFile : public ::testing::TestWithParam<RealFile> {};

TEST_P(OggRealFile, MatchesFfprobe) {
    const RealFile& f = GetParam();
    const std::u16string path = zantest::U16(kMedia / f.file);
    auto opened = OpenedFile::Open(path.c_str());
    ASSERT_TRUE(opened) << f.file;
    LoadedOgg ogg;
    ogg.parser = std::make_unique<OggParser>(&opened->handle);
    ASSERT_EQ(ogg.parser->Load(), ZAN_OK);
    ogg.parser->DetachSource();
    EXPECT_LE(opened->file.SystemReads(), 2u);

    EXPECT_EQ(ogg.U32(KeyMediaType), f.code);
    EXPECT_NEAR(ogg.Duration(), f.ffprobeMs, f.ffprobeMs * 0.01);
    ASSERT_EQ(ogg.Streams(), f.streams);
    if (f.codec == nullptr) return;
    const ZanStreamInfo info = ogg.Info(f.streams - 1);
    const ZanStreamFormat format = ogg.Format(f.streams - 1);
    EXPECT_EQ(info.kind, uint32_t{ZAN_STREAM_AUDIO});
    EXPECT_EQ(CodecName(info), f.codec);
    EXPECT_EQ(format.codecId, f.codecId);
    EXPECT_EQ(info.format.audio.samplesPerSec, f.rate);
    EXPECT_EQ(info.format.audio.channels, f.channels);
    if (f.codecId == kCodecVorbis) {
        EXPECT_EQ(format.format.audio.bitRate, f.bitRate);
    } else {
        // Averaged over the file with the library's own duration.
        EXPECT_NEAR(format.format.audio.bitRate, f.bitRate, f.bitRate * 0.01);
    }
    EXPECT_EQ(ogg.U32(KeyAudioBitRate), format.format.audio.bitRate);
}

INSTANTIATE_TEST_SUITE_P(Files, OggRealFile, ::testing::ValuesIn(kFiles));

// The Theora video record of files made by ffmpeg, against ffprobe's width,
// height and r_frame_rate; the video stream comes first in each file.
struct TheoraFile {
    const char* file;
    uint32_t streams;
    uint32_t width;
    uint32_t height;
    double frameRate;
    uint32_t bitRate;  // the header's nominal bit rate (ffmpeg's -b:v)
    const char16_t* audio;
    double ffprobeMs;
};

void PrintTo(const TheoraFile& f, std::ostream* os) { *os << f.file; }

class OggRealTheora : public ::testing::TestWithParam<TheoraFile> {};

TEST_P(OggRealTheora, VideoRecordMatchesFfprobe) {
    const TheoraFile& f = GetParam();
    const std::vector<uint8_t> bytes = zantest::ReadFile(kMedia / f.file);
    ASSERT_FALSE(bytes.empty()) << f.file;
    const LoadedOgg ogg = LoadOgg(bytes);
    ASSERT_EQ(ogg.result, ZAN_OK);
    EXPECT_EQ(ogg.U32(KeyMediaType), MediaOggTheora);
    EXPECT_NEAR(ogg.Duration(), f.ffprobeMs, f.ffprobeMs * 0.01);
    ASSERT_EQ(ogg.Streams(), f.streams);
    const ZanStreamInfo info = ogg.Info(0);
    const ZanStreamFormat format = ogg.Format(0);
    EXPECT_EQ(info.kind, uint32_t{ZAN_STREAM_VIDEO});
    EXPECT_EQ(CodecName(info), u"Theora");
    EXPECT_EQ(format.codecId, kCodecTheora);
    for (const ZanVideoFormat& v : {info.format.video, format.format.video}) {
        EXPECT_EQ(v.width, f.width);
        EXPECT_EQ(v.height, f.height);
        EXPECT_DOUBLE_EQ(v.frameRate, f.frameRate);
        EXPECT_EQ(v.bitRate, f.bitRate);
    }
    EXPECT_EQ(ogg.U16(KeyWidth), f.width);
    EXPECT_EQ(ogg.U16(KeyHeight), f.height);
    EXPECT_DOUBLE_EQ(ogg.Double(KeyFrameRate).value_or(-1), f.frameRate);
    if (f.audio != nullptr) {
        EXPECT_EQ(CodecName(ogg.Info(1)), f.audio);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Files, OggRealTheora,
    ::testing::Values(TheoraFile{"theora_only.ogv", 1, 64, 48, 15.0, 0, nullptr, 2000.0},
                      TheoraFile{"theora_vorbis.ogv", 2, 64, 48, 10.0, 0, u"Vorbis", 2000.0},
                      // 90x60 in a coded frame of 6x4 macroblocks (96x64).
                      TheoraFile{"theora_opus_90x60.ogv", 2, 90, 60, 30000.0 / 1001.0, 100000, u"Opus", 1006.5}));

// Title and artist as ffprobe showed them (speexenc writes the artist as
// "author").
TEST(OggRealFiles, TitleAndArtistOfEachEncoder) {
    const struct {
        const char* file;
        uint32_t rate;
        double ffprobeMs;
    } files[] = {
        {"vorbis_comments_44k_stereo.oga", 44100, 2000.0},
        {"opus_tags_16k_mono.opus", 48000, 506.5},
        {"speex_tags_16k_mono.spx", 16000, 520.0},
        {"flac_ogg_tags_16k_mono.oga", 16000, 500.0},
    };
    for (const auto& f : files) {
        const std::u16string path = zantest::U16(kMedia / f.file);
        auto opened = OpenedFile::Open(path.c_str());
        ASSERT_TRUE(opened) << f.file;
        LoadedOgg ogg;
        ogg.parser = std::make_unique<OggParser>(&opened->handle);
        ASSERT_EQ(ogg.parser->Load(), ZAN_OK) << f.file;
        ogg.parser->DetachSource();
        EXPECT_EQ(ogg.Text(KeyTitle), "Night Drive") << f.file;
        EXPECT_EQ(ogg.Text(KeyArtist), "Ana N\xc3\xba\xc3\xb1" "ez") << f.file;
        ASSERT_EQ(ogg.Streams(), 1u) << f.file;
        EXPECT_EQ(ogg.Info(0).format.audio.samplesPerSec, f.rate) << f.file;
        // ffprobe's figure for these half-second files still holds Opus's
        // pre-skip and the padding of Speex's last packet.
        EXPECT_NEAR(ogg.Duration(), f.ffprobeMs, 25.0) << f.file;
    }
}

TEST(OggRealFiles, DetectorAgreesWithTheParser) {
    for (const RealFile& f : kFiles) {
        const std::u16string path = zantest::U16(kMedia / f.file);
        auto opened = OpenedFile::Open(path.c_str());
        ASSERT_TRUE(opened) << f.file;
        EXPECT_EQ(DetectOgg(opened->handle, path.c_str()), f.code) << f.file;
    }
}

TEST(OggRealFiles, EveryTruncationEndsCleanly) {
    const std::vector<uint8_t> whole = zantest::ReadFile(kMedia / "theora_vorbis.ogv");
    ASSERT_FALSE(whole.empty());
    for (size_t n = 0; n < whole.size(); n += 13) {
        const LoadedOgg ogg = LoadOgg(std::vector<uint8_t>(whole.begin(), whole.begin() + static_cast<long>(n)));
        if (ogg.ok()) {
            EXPECT_EQ(ogg.U32(KeyMediaType), MediaOggTheora) << n;
        }
    }
}

}  // namespace
}  // namespace zan
