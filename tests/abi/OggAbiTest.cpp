// Ogg files through the exports: the type check, the parser chosen by the
// extension, and the fallback between Ogg and other families.
#include <gtest/gtest.h>

#include <cmath>

#include <string>

#include "abi/AbiSupport.h"

namespace zantest {
namespace {

const fs::path kOgg = zantest::MediaDir() / "ogg";

struct OggCase {
    const char* name;  // copied under this name
    const char* source;  // file of tests/media/ogg, or null for CdWav()
    int checked;         // zan_CheckMediaType
    int loaded;          // zan_GetMediaInfo
    bool object;
};

void PrintTo(const OggCase& c, std::ostream* os) { *os << c.name; }

class OggThroughExports : public ::testing::TestWithParam<OggCase> {};

TEST_P(OggThroughExports, TypeAndObject) {
    const OggCase& c = GetParam();
    TempDir dir;
    const fs::path file =
        dir.Write(c.name, c.source != nullptr ? ReadFile(kOgg / c.source) : CdWav().vec());
    const Utf16Path path(file);
    EXPECT_EQ(zan_CheckMediaType(path.z()), c.checked);
    IMediaInfo* media = nullptr;
    EXPECT_EQ(zan_GetMediaInfo(path.z(), &media), c.loaded);
    ASSERT_EQ(media != nullptr, c.object);
    if (media == nullptr) return;
    LastRef<IMediaInfo> ref(media);
    EXPECT_EQ(AttrU32(*media, ZAN_KeyMediaType), static_cast<uint32_t>(c.loaded));
    uint32_t ms = 0;
    EXPECT_EQ(media->GetDuration(&ms), ZAN_OK);
    EXPECT_GT(ms, 0u);
}

INSTANTIATE_TEST_SUITE_P(
    Files, OggThroughExports,
    ::testing::Values(OggCase{"a.ogg", "vorbis_oggenc_22k_mono.ogg", 8, 8, true},
                      OggCase{"a.opus", "opus_opusenc_48k_mono.opus", 8, 8, true},
                      OggCase{"a.spx", "speex_16k_mono.spx", 8, 8, true},
                      OggCase{"a.oga", "flac_ogg_16k_mono.oga", 8, 8, true},
                      OggCase{"a.ogv", "theora_vorbis.ogv", 526, 526, true},
                      // The extension says video, the content says audio.
                      OggCase{"b.ogv", "vorbis_ffmpeg_32k_mono.ogg", 8, 8, true},
                      // Named for another family: the probe and the fallback find Ogg.
                      OggCase{"c.wav", "opus_ffmpeg_16k.ogg", 8, 8, true},
                      // A WAV file named .ogg: the AVI parser takes it in the fallback.
                      OggCase{"sound.ogg", nullptr, 1, 1, true}),
    [](const auto& info) {
        std::string n = info.param.name;
        for (char& ch : n) if (ch == '.') ch = '_';
        return n;
    });

// The Theora video stream has its record before the Vorbis one, with the
// picture size and frame rate ffprobe shows.
TEST(OggTheoraThroughExports, VideoRecordThenAudio) {
    TempDir dir;
    const Utf16Path path(dir.Write("clip.ogv", ReadFile(kOgg / "theora_vorbis.ogv")));
    IMediaInfo* media = nullptr;
    ASSERT_EQ(zan_GetMediaInfo(path.z(), &media), 526);
    ASSERT_NE(media, nullptr);
    LastRef<IMediaInfo> ref(media);
    uint32_t count = 0;
    EXPECT_EQ(media->GetStreamCount(&count), ZAN_OK);
    ASSERT_EQ(count, 2u);
    ZanStreamInfo video{};
    ASSERT_EQ(media->GetStreamInfo(0, &video), ZAN_OK);
    EXPECT_EQ(video.kind, uint32_t{ZAN_STREAM_VIDEO});
    EXPECT_EQ(FromZan(video.codecName), u"Theora");
    EXPECT_EQ(video.format.video.width, 64u);
    EXPECT_EQ(video.format.video.height, 48u);
    EXPECT_DOUBLE_EQ(video.format.video.frameRate, 10.0);
    EXPECT_EQ(AttrU16(*media, ZAN_KeyWidth), 64);
    EXPECT_EQ(AttrU16(*media, ZAN_KeyHeight), 48);
    EXPECT_DOUBLE_EQ(AttrDouble(*media, ZAN_KeyFrameRate).value_or(NAN), 10.0);
    ZanStreamInfo audio{};
    ASSERT_EQ(media->GetStreamInfo(1, &audio), ZAN_OK);
    EXPECT_EQ(audio.kind, uint32_t{ZAN_STREAM_AUDIO});
    EXPECT_EQ(FromZan(audio.codecName), u"Vorbis");
}

TEST(OggThroughExportsBad, NothingParsesKeepsTheExtensionsCode) {
    TempDir dir;
    Bytes random;
    uint32_t x = 99;
    for (int i = 0; i < 3000; ++i) random.U8(static_cast<uint8_t>((x = x * 1103515245 + 12345) >> 16));
    Bytes cut = Bytes();
    const std::vector<uint8_t> whole = ReadFile(kOgg / "vorbis_oggenc_22k_mono.ogg");
    for (size_t i = 0; i < 40; ++i) cut.U8(whole[i]);  // inside the first page
    for (const auto& [name, bytes] : {std::pair{"random.ogg", random}, std::pair{"cut.ogg", cut}}) {
        const Utf16Path path(dir.Write(name, bytes.vec()));
        EXPECT_EQ(zan_CheckMediaType(path.z()), 8) << name;
        IMediaInfo* media = nullptr;
        EXPECT_EQ(zan_GetMediaInfo(path.z(), &media), 8) << name;
        EXPECT_EQ(media, nullptr) << name;
    }
}

}  // namespace
}  // namespace zantest
