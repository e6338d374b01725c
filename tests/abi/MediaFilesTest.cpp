// Real WAV files made with sox and ffmpeg (tests/media/README.md gives the
// commands), read through the exports. Expected values were taken from
// ffprobe when the files were made.
#include <gtest/gtest.h>

#include <ostream>

#include <cstdlib>
#include <string>

#include "abi/AbiSupport.h"

namespace zantest {
namespace {

struct MediaCase {
    const char* file;
    uint16_t formatTag;       // ffprobe codec_tag
    const char16_t* codecName;
    uint32_t codecId;
    uint32_t sampleRate;      // ffprobe sample_rate
    uint16_t channels;        // ffprobe channels
    uint32_t bitRate;         // ffprobe stream bit_rate
    uint32_t riffSize;        // from the file's header
    uint32_t avgBytesPerSec;  // from the file's header
    uint32_t riffMs;          // riffSize * 1000 / avgBytesPerSec
    uint32_t ffprobeMs;       // ffprobe format duration
    uint32_t durationMs;      // reported: riffMs for PCM, else the "fact" sample count / sample rate
};

void PrintTo(const MediaCase& c, std::ostream* os) { *os << c.file; }

// For PCM the library's duration counts the whole RIFF payload (fmt, fact
// and LIST chunks too) at the nominal byte rate; ffprobe counts samples.
// They agree within 40 ms for these files: the header chunks are under
// 20 ms at these rates. Compressed formats count the samples of their
// "fact" chunk, as ffprobe does.
constexpr uint32_t kToleranceMs = 40;

class MediaFiles : public ::testing::TestWithParam<MediaCase> {};

TEST_P(MediaFiles, MatchWhatFfprobeReported) {
    const MediaCase& c = GetParam();
    SCOPED_TRACE(c.file);
    const fs::path file = fs::path(ZAN_TEST_MEDIA_DIR) / c.file;
    ASSERT_TRUE(fs::exists(file));
    const Utf16Path path(file);

    EXPECT_EQ(zan_CheckMediaType(path.z()), 1);
    IMediaInfo* media = nullptr;
    ASSERT_EQ(zan_GetMediaInfo(path.z(), &media), 1);
    LastRef<IMediaInfo> ref(media);

    EXPECT_EQ(uint64_t{c.riffSize} * 1000 / c.avgBytesPerSec, c.riffMs) << "the table follows the rule";
    uint32_t ms = 0;
    ASSERT_EQ(media->GetDuration(&ms), ZAN_OK);
    EXPECT_EQ(ms, c.durationMs);
    EXPECT_LE(static_cast<uint32_t>(std::abs(static_cast<int>(ms) - static_cast<int>(c.ffprobeMs))), kToleranceMs);

    uint32_t count = 0;
    ASSERT_EQ(media->GetStreamCount(&count), ZAN_OK);
    ASSERT_EQ(count, 1u);
    ZanStreamInfo info{};
    ASSERT_EQ(media->GetStreamInfo(0, &info), ZAN_OK);
    EXPECT_EQ(info.kind, ZAN_STREAM_AUDIO);
    EXPECT_EQ(FromZan(info.codecName), c.codecName);

    void* out = nullptr;
    ASSERT_EQ(media->QueryInterface(&ZAN_IID_IInfoAttributes, &out), ZAN_OK);
    auto* a = static_cast<IInfoAttributes*>(out);
    ZanStreamFormat format{};
    ASSERT_EQ(a->GetStreamFormat(0, &format), ZAN_OK);
    EXPECT_EQ(format.codecId, c.codecId);
    EXPECT_EQ(format.format.audio.formatTag, c.formatTag);
    EXPECT_EQ(format.format.audio.samplesPerSec, c.sampleRate);
    EXPECT_EQ(format.format.audio.channels, c.channels);
    EXPECT_EQ(format.format.audio.avgBytesPerSec, c.avgBytesPerSec);
    EXPECT_EQ(format.format.audio.bitRate, c.bitRate);
    EXPECT_EQ(GetItem(a, ZAN_KeyAudioBitRate).U32(), c.bitRate);
    EXPECT_EQ(GetItem(a, ZAN_KeyAudioCodecName).Text(), c.codecName);
    EXPECT_EQ(GetItem(a, ZAN_KeyHasAudio).U32(), 1u);
    EXPECT_EQ(a->GetDurationMs(), c.durationMs);
    EXPECT_EQ(a->Release(), 1u);
}

INSTANTIATE_TEST_SUITE_P(
    Wav, MediaFiles,
    ::testing::Values(
        MediaCase{"wav_pcm16_8k_mono.wav", 0x0001, u"PCM", 0x100001, 8000, 1, 128000, 24036, 16000, 1502, 1500, 1502},
        // Compressed formats with a "fact" chunk: its sample count decides
        // (16538, 24000, 16000 and 34180 samples).
        MediaCase{"wav_ima_adpcm_11k_stereo.wav", 0x0011, u"ADPCM", 0x100003, 11025, 2, 89424, 16948, 11178, 1516,
                  1500, 1500},
        MediaCase{"wav_ms_adpcm_16k_mono.wav", 0x0002, u"ADPCM", 0x100003, 16000, 1, 65536, 12370, 8192, 1510, 1500,
                  1500},
        MediaCase{"wav_alaw_8k_mono.wav", 0x0006, u"aLaw", 0x10000C, 8000, 1, 64000, 16050, 8000, 2006, 2000, 2000},
        MediaCase{"wav_mp3_32k_22k_mono.wav", 0x0055, u"MPEG Layer-3", 0x100007, 22050, 1, 32000, 6332, 4000, 1583,
                  1550, 1550}));

}  // namespace
}  // namespace zantest
