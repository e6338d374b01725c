// Files that common tools write and the answers users expect of them:
// MPEG-2.5 Layer III, MP3 in MP4, compressed WAV with a "fact" chunk,
// WAVE_FORMAT_EXTENSIBLE and IEEE float, AVI MPEG-4 Part 2 codes in any
// case, modern MP4 sample entries, MP4/QuickTime and RIFF INFO tags, and
// fragmented MP4. The commands that made them and ffprobe's values are in
// tests/media/README.md; durations are checked against ffprobe's within
// the tolerance given per file.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <optional>
#include <string>
#include <vector>

#include "api/MediaInfoRequest.h"
#include "common/Readers.h"
#include "common/TestSupport.h"
#include "core/AttributeKeys.h"
#include "io/CodecIds.h"
#include "platform/Text.h"

namespace zan {
namespace {

struct StreamExpect {
    uint32_t kind;
    const char* codecName;
    uint32_t codecId;
    uint32_t a;  // audio: sample rate; video: width
    uint32_t b;  // audio: channels; video: height
    double fps;  // video only
};

struct Tag {
    uint32_t key;
    const char* text;
};

struct ToolFile {
    const char* file;  // under tests/media
    int code;
    uint32_t ffprobeMs;
    uint32_t toleranceMs;
    std::vector<StreamExpect> streams;
    std::vector<Tag> tags;
    uint32_t pictureBytes = 0;  // attribute 110
};

void PrintTo(const ToolFile& f, std::ostream* os) { *os << f.file; }

constexpr uint32_t A = ZAN_STREAM_AUDIO;
constexpr uint32_t V = ZAN_STREAM_VIDEO;

const std::vector<Tag> kWavTags = {{KeyTitle, "Wav Title"},     {KeyArtist, "Wav Artist"},
                                   {KeyAlbum, "Wav Album"},     {KeyGenre, "Ambient"},
                                   {KeyDescription, "Wav Comment"}, {KeyRights, "Wav Copyright"},
                                   {KeyYear, "2024"}};
const std::vector<Tag> kAviTags = {{KeyTitle, "Avi Title"},     {KeyArtist, "Avi Artist"},
                                   {KeyAlbum, "Avi Album"},     {KeyGenre, "Rock"},
                                   {KeyDescription, "Avi Comment"}, {KeyRights, "Avi Copyright"},
                                   {KeyYear, "2022"}};
const std::vector<Tag> kM4aTags = {{KeyTitle, "M4A Title"},     {KeyArtist, "M4A Artist"},
                                   {KeyAlbum, "M4A Album"},     {KeyGenre, "Jazz"},
                                   {KeyDescription, "M4A Comment"}, {KeyRights, "M4A Copyright"},
                                   {KeyYear, "2021"}};
const std::vector<Tag> kMovTags = {{KeyTitle, "MOV Title"},     {KeyArtist, "MOV Artist"},
                                   {KeyAlbum, "MOV Album"},     {KeyGenre, "Drama"},
                                   {KeyDescription, "MOV Comment"}, {KeyRights, "MOV Copyright"},
                                   {KeyYear, "2020"}};

const ToolFile kFiles[] = {
    // The confirmation of the first frame ignores the padding bit, which
    // alternates at 16 kbit/s and 11025 Hz.
    {"mp3/mpeg25_l3_11k_mono.mp3", 9, 2142, 1, {{A, "MPEG-2.5 layer 3", kCodecMpeg25Layer3, 11025, 1, 0}}, {}},
    // ffmpeg writes 16000 bytes per second for ADPCM at 22050 Hz; the
    // "fact" chunk's sample count gives the duration.
    {"wav/wav_ima_adpcm_22k_mono_fact.wav", 1, 2036, 1, {{A, "ADPCM", kCodecAdpcm, 22050, 1, 0}}, {}},
    {"wav/wav_ms_adpcm_22k_mono_fact.wav", 1, 2031, 1, {{A, "ADPCM", kCodecAdpcm, 22050, 1, 0}}, {}},
    // Extensible headers: named by the sub-format, channels from the header.
    {"wav/wav_ext_pcm16_6ch.wav", 1, 100, 1, {{A, "PCM", kCodecPcm, 48000, 6, 0}}, {}},
    {"wav/wav_ext_float_6ch.wav", 1, 50, 1, {{A, "PCM Float", kCodecFloat32, 48000, 6, 0}}, {}},
    {"wav/wav_ext_ac3_6ch.wav", 1, 512, 1, {{A, "AC3", kCodecAc3, 48000, 6, 0}}, {}},
    {"wav/wav_float_8k_mono_sox.wav", 1, 500, 1, {{A, "PCM Float", kCodecFloat32, 8000, 1, 0}}, {}},
    // PCM keeps the RIFF-size duration, which counts the LIST chunk (12 ms).
    {"wav/wav_info_tags.wav", 1, 500, 13, {{A, "PCM", kCodecPcm, 8000, 1, 0}}, kWavTags},
    {"avi/fmp4_pcm6ch.avi", 512, 120, 1,
     {{V, "MPEG-4", kCodecMpeg4, 64, 48, 25.0}, {A, "PCM", kCodecPcm, 48000, 6, 0}}, {}},
    {"avi/xvid_lower_info.avi", 512, 200, 1, {{V, "XviD", kCodecXvid, 64, 48, 25.0}}, kAviTags},
    // Object type 0x6B: MPEG-1 audio, named by the first frame's layer.
    {"mp4/mp3_in_mp4.mp4", 4, 1000, 30, {{A, "MPEG-1 layer 3", kCodecMpegLayer3, 44100, 1, 0}}, {}},
    {"mp4/ac3.mp4", 515, 1019, 10, {{A, "AC3", kCodecAc3, 48000, 2, 0}}, {}},
    {"mp4/eac3.mp4", 515, 1019, 10, {{A, "E-AC-3", kCodecNone, 48000, 2, 0}}, {}},
    {"mp4/alac.m4a", 515, 300, 1, {{A, "ALAC", kCodecNone, 44100, 2, 0}}, {}},
    {"mp4/flac.mp4", 515, 300, 1, {{A, "FLAC", kCodecFreeLossless, 44100, 2, 0}}, {}},
    // 96 kHz: the rate comes from "dfLa" and "alac", not the sample entry.
    {"mp4/flac_96k_24bit.mp4", 515, 50, 1, {{A, "FLAC", kCodecFreeLossless, 96000, 2, 0}}, {}},
    {"mp4/alac_96k_24bit.m4a", 515, 50, 1, {{A, "ALAC", kCodecNone, 96000, 2, 0}}, {}},
    {"mp4/opus.mp4", 515, 1000, 10, {{A, "Opus", kCodecNone, 48000, 2, 0}}, {}},
    {"mp4/hevc_hvc1.mp4", 515, 200, 1, {{V, "HEVC", kCodecNone, 64, 48, 25.0}}, {}},
    {"mp4/hevc_hev1.mp4", 515, 200, 1, {{V, "HEVC", kCodecNone, 64, 48, 25.0}}, {}},
    {"mp4/vp9.mp4", 515, 200, 1, {{V, "VP9", kCodecNone, 64, 48, 25.0}}, {}},
    {"mp4/av1.mp4", 515, 200, 1, {{V, "AV1", kCodecNone, 64, 48, 25.0}}, {}},
    {"mp4/tags_cover.m4a", 4, 500, 25, {{A, "MPEG-4 AAC", kCodecMpeg4Aac, 44100, 1, 0}}, kM4aTags, 291},
    {"mp4/udta_text.mov", 517, 200, 1, {{V, "MPEG-4", kCodecMpeg4, 64, 48, 25.0}}, kMovTags},
    // Fragmented: no mehd; the fragments' sample durations.
    {"mp4/frag_empty_moov.mp4", 517, 2000, 1, {{V, "MPEG-4", kCodecMpeg4, 64, 48, 25.0}}, {}},
    {"mp4/frag_av.mp4", 517, 2023, 1,
     {{V, "MPEG-4", kCodecMpeg4, 64, 48, 25.0}, {A, "MPEG-4 AAC", kCodecMpeg4Aac, 44100, 1, 0}}, {}},
};

std::string Narrow(const uint16_t* s) {
    std::u16string text;
    for (; *s != 0; ++s) text.push_back(static_cast<char16_t>(*s));
    return Utf16ToUtf8(text);
}

class ToolFiles : public ::testing::TestWithParam<ToolFile> {};

TEST_P(ToolFiles, AnswerAsFfprobe) {
    const ToolFile& f = GetParam();
    const std::u16string path = (std::filesystem::path(ZAN_TEST_MEDIA_DIR) / f.file).u16string();
    void* out = nullptr;
    ASSERT_EQ(GetMediaInfo(path.c_str(), &ZAN_IID_IMediaInfo, &out), f.code);
    ASSERT_NE(out, nullptr);
    auto* info = static_cast<IMediaInfo*>(out);
    void* attrsOut = nullptr;
    ASSERT_EQ(info->QueryInterface(&ZAN_IID_IInfoAttributes, &attrsOut), ZAN_OK);
    auto* attrs = static_cast<IInfoAttributes*>(attrsOut);
    uint32_t ms = 0;
    info->GetDuration(&ms);
    EXPECT_LE(static_cast<uint32_t>(std::abs(static_cast<int64_t>(ms) - f.ffprobeMs)), f.toleranceMs) << ms;
    uint32_t count = 0;
    info->GetStreamCount(&count);
    ASSERT_EQ(count, f.streams.size());
    for (uint32_t i = 0; i < count; ++i) {
        const StreamExpect& s = f.streams[i];
        ZanStreamInfo stream{};
        ZanStreamFormat format{};
        ASSERT_EQ(info->GetStreamInfo(i, &stream), ZAN_OK);
        ASSERT_EQ(attrs->GetStreamFormat(i, &format), ZAN_OK);
        EXPECT_EQ(stream.kind, s.kind) << i;
        EXPECT_EQ(Narrow(stream.codecName), s.codecName) << i;
        EXPECT_EQ(format.codecId, s.codecId) << i;
        if (s.kind == A) {
            EXPECT_EQ(format.format.audio.samplesPerSec, s.a) << i;
            EXPECT_EQ(format.format.audio.channels, s.b) << i;
        } else {
            EXPECT_EQ(format.format.video.width, s.a) << i;
            EXPECT_EQ(format.format.video.height, s.b) << i;
            EXPECT_NEAR(format.format.video.frameRate, s.fps, 0.01) << i;
        }
    }
    for (const Tag& t : f.tags) {
        const auto text = zantest::AttrString(*info, t.key);
        ASSERT_TRUE(text.has_value()) << "key " << t.key;
        EXPECT_EQ(Utf16ToUtf8(*text), t.text) << "key " << t.key;
    }
    if (f.pictureBytes != 0) {
        const auto picture = zantest::AttrBlob(*info, KeyPicture);
        ASSERT_TRUE(picture.has_value());
        EXPECT_EQ(picture->size(), f.pictureBytes);
        EXPECT_EQ((*picture)[0], 0xFF) << "JPEG";
    }
    attrs->Release();
    info->Release();
}

INSTANTIATE_TEST_SUITE_P(Files, ToolFiles, ::testing::ValuesIn(kFiles));

}  // namespace
}  // namespace zan
