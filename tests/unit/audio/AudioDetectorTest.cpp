#include <gtest/gtest.h>

#include "common/Harness.h"
#include "common/MediaFiles.h"
#include "unit/audio/AudioTestSupport.h"
#include "api/MediaInfoRequest.h"
#include "core/AttributeKeys.h"
#include "core/Detector.h"
#include "io/MemorySource.h"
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

// A file under a name of another family: the type check and the request
// go by the content, each family's parser failing in turn. The probe test
// tries every real file under one name of every family for the codes; these
// rows also pin what the object says, and files that are not audio at all.
struct RenamedCase {
    const char* name;
    ByteVec (*content)();
    const char* as;  // the file's name
    int check;       // zan_CheckMediaType; -1: not pinned
    int code;        // what the request returns
    std::optional<bool> object;
    std::optional<double> durationMs = {};  // within 1 %
    std::optional<uint32_t> reported = {};  // key 1 of the object
};

void PrintTo(const RenamedCase& c, std::ostream* os) { *os << c.name; }

ByteVec Mpeg2Layer3() { return zantest::ReadFile(zantest::MediaFile("cbr_mpeg2_stereo_16k_32k.mp3")); }
ByteVec Mpeg1Layer2() { return zantest::ReadFile(zantest::MediaFile("mpeg1_layer2_mono_48k.mp2")); }
ByteVec Adts() { return zantest::ReadFile(zantest::MediaFile("adts_aac_lc_44k_mono.aac")); }
ByteVec Amr() { return zantest::ReadFile(zantest::MediaFile("amr_nb_mr122.amr")); }
ByteVec Text() { return Bytes().Text(std::string(5000, 't')); }
ByteVec Executable() { return zantest::ReadBytes("/bin/true", 65536); }

class AudioByContent : public ::testing::TestWithParam<RenamedCase> {};

TEST_P(AudioByContent, RequestAndTypeCheckGoByTheContent) {
    const RenamedCase& c = GetParam();
    const ByteVec bytes = c.content();
    if (bytes.size() < 1024) GTEST_SKIP() << "no file to rename";
    zantest::TempDir dir;
    const std::u16string path = dir.Write(c.as, bytes).u16string();
    if (c.check >= 0) {
        EXPECT_EQ(CheckMediaType(path.c_str()), c.check);
    }
    void* out = nullptr;
    EXPECT_EQ(GetMediaInfo(path.c_str(), &ZAN_IID_IMediaInfo, &out), c.code);
    auto* info = static_cast<IMediaInfo*>(out);
    if (c.object) {
        EXPECT_EQ(info != nullptr, *c.object);
    }
    if (info == nullptr) return;
    if (c.durationMs) {
        uint32_t ms = 0;
        info->GetDuration(&ms);
        EXPECT_NEAR(ms, *c.durationMs, *c.durationMs * 0.01);
    }
    if (c.reported) {
        EXPECT_EQ(zantest::AttrU32(*info, KeyMediaType), *c.reported);
    }
    info->Release();
}

INSTANTIATE_TEST_SUITE_P(Renamed, AudioByContent,
                         ::testing::Values(RenamedCase{"Mp3NamedMp2", &Mpeg2Layer3, "song.mp2", 9, 9, true, 2088.0},
                                           RenamedCase{"Mp2NamedMp3", &Mpeg1Layer2, "song.mp3", 2, 2, std::nullopt},
                                           // The MP3 parser fails, and the fallback's last candidate loads it.
                                           RenamedCase{"AacNamedMp3", &Adts, "song.mp3", 10, 10, true, 3041.8, 10u},
                                           // The fallback never tries the AMR parser.
                                           RenamedCase{"AmrNamedAac", &Amr, "voice.aac", 11, 10, false},
                                           RenamedCase{"TextNamedMp3KeepsTheExtensionCode", &Text, "notes.mp3", 9, 9,
                                                       false},
                                           RenamedCase{"ExecutableNamedMp3", &Executable, "program.mp3", -1, 9, false}),
                         [](const auto& info) { return std::string(info.param.name); });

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
        EXPECT_EQ(Detect(&DetectAac, zantest::ReadFile(zantest::MediaFile(name))), 0u) << name;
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
