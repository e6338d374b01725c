#include <gtest/gtest.h>

#include "common/Harness.h"
#include "unit/audio/AudioTestSupport.h"
#include "api/MediaInfoRequest.h"
#include "core/AttributeKeys.h"
#include "parsers/audio/AacParser.h"
#include "parsers/audio/AmrParser.h"
#include "parsers/audio/Mp3Parser.h"

namespace zan::audiotest {
namespace {

MediaTypeCode Detect(Detector detect, const ByteVec& bytes) {
    MemorySource memory(bytes);
    SourceHandle handle(&memory);
    return detect(handle, u"/test/input");
}

// The code and, when an object came back, its duration.
struct Request {
    int code = 0;
    bool object = false;
    uint32_t durationMs = 0;
    uint32_t reported = 0;
};

Request Get(const std::string& path) {
    Request r;
    const std::u16string wide = Widen(path);
    void* out = nullptr;
    r.code = GetMediaInfo(wide.c_str(), &ZAN_IID_IMediaInfo, &out);
    if (out != nullptr) {
        auto* info = static_cast<IMediaInfo*>(out);
        r.object = true;
        info->GetDuration(&r.durationMs);
        uint32_t type = 0, size = 0;
        void* data = nullptr;
        if (info->GetItem(KeyMediaType, &type, &data, &size) == 0) r.reported = *static_cast<uint32_t*>(data);
        info->Release();
    }
    return r;
}

int Check(const std::string& path) { return CheckMediaType(Widen(path).c_str()); }

TEST(AudioByContent, Mp3NamedMp2) {
    TempDir dir;
    const std::string path = dir.Copy(zantest::MediaFile("cbr_mpeg2_stereo_16k_32k.mp3"), "song.mp2");
    EXPECT_EQ(Check(path), 9);
    const Request r = Get(path);
    EXPECT_EQ(r.code, 9);
    EXPECT_TRUE(r.object);
    EXPECT_NEAR(r.durationMs, 2088.0, 21.0);
}

TEST(AudioByContent, Mp2NamedMp3) {
    TempDir dir;
    const std::string path = dir.Copy(zantest::MediaFile("mpeg1_layer2_mono_48k.mp2"), "song.mp3");
    EXPECT_EQ(Check(path), 2);
    EXPECT_EQ(Get(path).code, 2);
}

TEST(AudioByContent, AacNamedMp3) {
    TempDir dir;
    const std::string path = dir.Copy(zantest::MediaFile("adts_aac_lc_44k_mono.aac"), "song.mp3");
    EXPECT_EQ(Check(path), 10);
    // The MP3 parser fails, and the fallback's last candidate loads it.
    const Request r = Get(path);
    EXPECT_EQ(r.code, 10);
    EXPECT_TRUE(r.object);
    EXPECT_EQ(r.reported, 10u);
    EXPECT_NEAR(r.durationMs, 3041.8, 31.0);
}

TEST(AudioByContent, AmrNamedAac) {
    TempDir dir;
    const std::string path = dir.Copy(zantest::MediaFile("amr_nb_mr122.amr"), "voice.aac");
    EXPECT_EQ(Check(path), 11);
    // The fallback never tries the AMR parser.
    const Request r = Get(path);
    EXPECT_EQ(r.code, 10);
    EXPECT_FALSE(r.object);
}

TEST(AudioByContent, TextNamedMp3KeepsTheExtensionCode) {
    TempDir dir;
    const std::string path = dir.Write("notes.mp3", Bytes().Text(std::string(5000, 't')));
    EXPECT_EQ(Check(path), 9);
    const Request r = Get(path);
    EXPECT_EQ(r.code, 9);
    EXPECT_FALSE(r.object);
}

TEST(AudioByContent, RealFilesByTheirOwnExtension) {
    const std::pair<const char*, int> files[] = {
        {"cbr_mpeg1_mono_64k_tags.mp3", 9}, {"vbr_mpeg2_mono_22k_xing.mp3", 9}, {"mpeg1_layer2_mono_48k.mp2", 2},
        {"adts_aac_lc_48k_mono.aac", 10},   {"amr_nb_mr122.amr", 11},
    };
    for (const auto& [file, code] : files) {
        EXPECT_EQ(Check(zantest::MediaFile(file).string()), code) << file;
        const Request r = Get(zantest::MediaFile(file).string());
        EXPECT_EQ(r.code, code) << file;
        EXPECT_TRUE(r.object) << file;
        EXPECT_GT(r.durationMs, 1900u) << file;
    }
}

TEST(AudioByContent, ExecutableNamedMp3) {
    const ByteVec elf = ReadWholeFile("/bin/true", 65536);
    if (elf.size() < 1024) GTEST_SKIP() << "no /bin/true";
    TempDir dir;
    const std::string path = dir.Write("program.mp3", elf);
    const Request r = Get(path);
    EXPECT_EQ(r.code, 9);
    EXPECT_FALSE(r.object);
}

TEST(DetectMpegAudio, LeadingZerosAndTagsAreSkipped) {
    Bytes file;
    file.Fill(3000).Append(Id3Tag(3, Id3Frame("TIT2", Latin1Body("x")), 100)).Append(Id3Tag(4, {}, 10));
    file.Append(MpegFrames(kMpeg2L3_64k_22k_Mono, 3));
    EXPECT_EQ(Detect(&DetectMpegAudio, file), 9u);
}

TEST(DetectMpegAudio, LayersOneAndTwoGiveMpegAudio) {
    EXPECT_EQ(Detect(&DetectMpegAudio, MpegFrames(kMpeg1L2_192k_48k_Stereo, 3)), 2u);
    EXPECT_EQ(Detect(&DetectMpegAudio, MpegFrames(0xFFFF9000, 3)), 2u);  // Layer I
}

TEST(DetectMpegAudio, NeedsThreeFramesOfOneLayer) {
    EXPECT_EQ(Detect(&DetectMpegAudio, MpegFrames(kMpeg1L3_128k_44k_Stereo, 2)), 0u);
    Bytes mixed;
    mixed.Append(MpegFrames(kMpeg1L3_128k_44k_Stereo, 2)).Append(MpegFrame(kMpeg1L2_192k_48k_Stereo));
    EXPECT_EQ(Detect(&DetectMpegAudio, mixed), 0u);
    // Candidates need not follow each other: gaps are searched across.
    Bytes gaps;
    gaps.Append(MpegFrame(kMpeg1L3_128k_44k_Stereo)).Fill(50).Append(MpegFrame(kMpeg1L3_128k_44k_Mono)).Fill(7);
    gaps.Append(MpegFrame(kMpeg1L3_64k_44k_Stereo));
    EXPECT_EQ(Detect(&DetectMpegAudio, gaps), 9u);
}

// Away from where the audio starts, three headers found in order turn up
// by chance in compressed data: there the frames must follow each other,
// eight of one stream, each header where the frame before it ends.
TEST(DetectMpegAudio, FramesAwayFromTheStartMustFormAChain) {
    const auto junk = [] { return Bytes().Fill(700, 'j'); };
    const struct {
        const char* name;
        Bytes file;
        MediaTypeCode code;
    } cases[] = {
        {"eight Layer III frames", junk().Append(MpegFrames(kMpeg1L3_128k_44k_Stereo, 8)), MediaMp3},
        {"eight Layer II frames", junk().Append(MpegFrames(kMpeg1L2_192k_48k_Stereo, 8)), MediaMpegAudio},
        {"seven frames", junk().Append(MpegFrames(kMpeg1L3_128k_44k_Stereo, 7)), 0},
        {"a gap after four", junk().Append(MpegFrames(kMpeg1L3_128k_44k_Stereo, 4)).Fill(9, 'j')
                                 .Append(MpegFrames(kMpeg1L3_128k_44k_Stereo, 4)), 0},
        {"another sample rate in the run", junk().Append(MpegFrames(kMpeg1L3_128k_44k_Stereo, 4))
                                               .Append(MpegFrames(0xFFFB9400, 4)), 0},  // 48 kHz
        {"three headers with gaps", junk().Append(MpegFrame(kMpeg1L3_128k_44k_Stereo)).Fill(50, 'j')
                                        .Append(MpegFrame(kMpeg1L3_128k_44k_Mono)).Fill(7, 'j')
                                        .Append(MpegFrame(kMpeg1L3_64k_44k_Stereo)), 0},
    };
    for (const auto& c : cases) EXPECT_EQ(Detect(&DetectMpegAudio, c.file), c.code) << c.name;
}

TEST(DetectMpegAudio, TagRunningPastTheEnd) {
    Bytes file;
    file.Text("ID3").U8(3).U8(0).U8(0).Syncsafe(0x0FFFFFFF).Append(MpegFrames(kMpeg1L3_128k_44k_Stereo, 3));
    EXPECT_EQ(Detect(&DetectMpegAudio, file), 0u);
    EXPECT_EQ(Detect(&DetectMpegAudio, ByteVec{}), 0u);
    EXPECT_EQ(Detect(&DetectMpegAudio, ByteVec(10000, 0)), 0u);
}

TEST(DetectAac, TwoSyncWordsOneFrameApart) {
    EXPECT_EQ(Detect(&DetectAac, Bytes().Append(AdtsFrame(AdtsLayout{})).Append(AdtsFrame(AdtsLayout{}))), 10u);
    EXPECT_EQ(Detect(&DetectAac, Bytes().Text("ADIF").Fill(100)), 10u);
    EXPECT_EQ(Detect(&DetectAac, Bytes().Append(AdtsFrame(AdtsLayout{})).Fill(100)), 0u);
    EXPECT_EQ(Detect(&DetectAac, AdtsFrame(AdtsLayout{})), 0u);
    EXPECT_EQ(Detect(&DetectAac, ByteVec{0xFF, 0xF1, 0x50}), 0u);
    EXPECT_EQ(Detect(&DetectAac, Bytes().Text("ID3").Fill(100)), 0u);
}

// Every MPEG-1 and MPEG-2 audio frame has the 12 sync bits too; its layer
// bits are never 00, which ADTS requires.
TEST(DetectAac, MpegAudioIsNotAdts) {
    for (uint32_t header : {kMpeg1L3_128k_44k_Stereo, kMpeg1L2_192k_48k_Stereo, kMpeg2L3_64k_22k_Mono}) {
        EXPECT_EQ(Detect(&DetectAac, MpegFrames(header, 4)), 0u) << std::hex << header;
    }
    for (const char* name : {"cbr_mpeg1_mono_64k_tags.mp3", "cbr_mpeg2_stereo_16k_32k.mp3", "vbr_mpeg1_mono_xing.mp3",
                             "vbr_mpeg2_mono_22k_xing.mp3", "mpeg1_layer2_mono_48k.mp2"}) {
        EXPECT_EQ(Detect(&DetectAac, ReadWholeFile(zantest::MediaFile(name).string())), 0u) << name;
    }
}

// A frame length of 0 (or any below the 7-byte header) would make the
// header confirm itself.
TEST(DetectAac, FrameShorterThanItsHeaderIsRefused) {
    for (uint32_t length : {0u, 2u, 6u}) {
        AdtsLayout layout;
        ByteVec frame = AdtsFrame(layout);
        frame[3] = static_cast<uint8_t>((frame[3] & ~3u) | ((length >> 11) & 3));
        frame[4] = static_cast<uint8_t>(length >> 3);
        frame[5] = static_cast<uint8_t>((frame[5] & 0x1F) | ((length & 7) << 5));
        EXPECT_EQ(Detect(&DetectAac, Bytes().Append(frame).Append(AdtsFrame(layout))), 0u) << length;
    }
}

TEST(DetectAmr, MagicLines) {
    EXPECT_EQ(Detect(&DetectAmr, Bytes().Text("#!AMR\n").Fill(26)), 11u);
    EXPECT_EQ(Detect(&DetectAmr, Bytes().Text("#!AMR-WB\n").Fill(23)), 11u);
    EXPECT_EQ(Detect(&DetectAmr, Bytes().Text("#!AMR_MC1.0\n").Fill(20)), 11u);
    EXPECT_EQ(Detect(&DetectAmr, Bytes().Text("#!AMR-WB_MC1.0\n").Fill(17)), 11u);
    EXPECT_EQ(Detect(&DetectAmr, Bytes().Text("#!AMR\n").Fill(25)), 0u);  // 31 bytes
    EXPECT_EQ(Detect(&DetectAmr, Bytes().Text("#!AMR-NB\n").Fill(30)), 0u);
}

}  // namespace
}  // namespace zan::audiotest
