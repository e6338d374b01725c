// Every file of tests/media copied under the extension of every family and
// under ".dat": zan_CheckMediaType and zan_GetMediaInfo must give the code
// the file's content earns, whatever its name says, except where the
// extension alone decides (listed below with the reason). The test walks
// the files present, so files added later are covered when they land; a
// file without a row in the expectation table is expected to earn, under
// any name, what it gets under its own name.
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <string>
#include <vector>

#include "abi/AbiSupport.h"

namespace zantest {
namespace {

// Codes of the public header's media type list used here.
constexpr int kWav = 1, kMpegAudio = 2, kM4a = 4, kAvi = 512, kMp3 = 9, kAac = 10, kAmr = 11, kQuickTime = 515,
              kMp4 = 517, kImage = 256;

// The family whose parser describes a file; it decides the exceptions.
enum class Family { Other, Wav, MpegAudio, Aac, Amr, Avi, Mp4, Image };

// What a file's content earns: the type check's code, the code of
// zan_GetMediaInfo and whether an object comes with it.
struct Earned {
    int check;
    int info;
    bool object;
    Family family;
    // A second code the type check may give by content, for the reason in
    // the table.
    int alsoCheck = 0;
};

// Keyed by the path under tests/media. Files without a row here are
// expected to earn under every name what they get under their own; a
// family the fallback never tries needs its rows.
const std::map<std::string, Earned>& Expectations() {
    static const std::map<std::string, Earned> table = {
        {"adts_aac_lc_44k_mono.aac", {kAac, kAac, true, Family::Aac}},
        {"adts_aac_lc_48k_mono.aac", {kAac, kAac, true, Family::Aac}},
        {"amr_nb_mr122.amr", {kAmr, kAmr, true, Family::Amr}},
        {"avi/audio_mp3.avi", {kAvi, kAvi, true, Family::Avi}},
        {"avi/div3_ac3.avi", {kAvi, kAvi, true, Family::Avi}},
        {"avi/dv_ntsc.avi", {kAvi, kAvi, true, Family::Avi}},
        {"avi/dv_pal.avi", {kAvi, kAvi, true, Family::Avi}},
        {"avi/dx50_mp3.avi", {kAvi, kAvi, true, Family::Avi}},
        {"avi/h264_pcm.avi", {kAvi, kAvi, true, Family::Avi}},
        {"avi/mjpg.avi", {kAvi, kAvi, true, Family::Avi}},
        {"avi/rgb24.avi", {kAvi, kAvi, true, Family::Avi}},
        {"avi/title.avi", {kAvi, kAvi, true, Family::Avi}},
        {"avi/twoview.avi", {kAvi, kAvi, true, Family::Avi}},
        {"avi/wav_named.avi", {kWav, kWav, true, Family::Wav}},
        {"avi/xvid_pcm.avi", {kAvi, kAvi, true, Family::Avi}},
        {"cbr_mpeg1_mono_64k_tags.mp3", {kMp3, kMp3, true, Family::MpegAudio}},
        {"cbr_mpeg2_mono_id3v24_cover.mp3", {kMp3, kMp3, true, Family::MpegAudio}},
        {"cbr_mpeg2_stereo_16k_32k.mp3", {kMp3, kMp3, true, Family::MpegAudio}},
        {"id3v23_v1.mp3", {kMp3, kMp3, true, Family::MpegAudio}},
        {"id3v24_cover.mp3", {kMp3, kMp3, true, Family::MpegAudio}},
        {"id3v24_cover_front.jpg", {kImage, kImage, false, Family::Image}},
        {"mp4/aac_only.m4a", {kM4a, kM4a, true, Family::Mp4}},
        {"mp4/h263_aac.3gp", {kMp4, kMp4, true, Family::Mp4}},
        {"mp4/h264_aac.f4v", {kMp4, kMp4, true, Family::Mp4}},
        {"mp4/h264_aac.mov", {kMp4, kMp4, true, Family::Mp4}},
        {"mp4/h264_aac_cmov.mov", {kQuickTime, kQuickTime, true, Family::Mp4}},
        {"mp4/h264_baseline_aac.mp4", {kMp4, kMp4, true, Family::Mp4}},
        {"mp4/h264_faststart.mp4", {kMp4, kMp4, true, Family::Mp4}},
        {"mp4/h264_high_aac.mp4", {kMp4, kMp4, true, Family::Mp4}},
        {"mp4/h264_main_aac.mp4", {kMp4, kMp4, true, Family::Mp4}},
        {"mp4/mjpeg_sowt.mov", {kMp4, kMp4, true, Family::Mp4}},
        {"mp4/mjpeg_twos.mov", {kMp4, kMp4, true, Family::Mp4}},
        {"mp4/mpeg4_aac.mp4", {kMp4, kMp4, true, Family::Mp4}},
        // MP3 audio in MP4 with the media data before the movie header: the
        // MPEG audio detector, probed before the MP4 one, finds its frames.
        {"mp4/mp3_in_mp4.mp4", {kM4a, kM4a, true, Family::Mp4, kMp3}},
        {"mp3/mpeg25_l3_11k_mono.mp3", {kMp3, kMp3, true, Family::MpegAudio}},
        {"mpeg1_layer2_mono_48k.mp2", {kMpegAudio, kMpegAudio, true, Family::MpegAudio}},
        {"sample.wav", {kWav, kWav, true, Family::Wav}},
        {"vbr_mpeg1_mono_xing.mp3", {kMp3, kMp3, true, Family::MpegAudio}},
        {"vbr_mpeg2_mono_22k_xing.mp3", {kMp3, kMp3, true, Family::MpegAudio}},
        {"wav_alaw_8k_mono.wav", {kWav, kWav, true, Family::Wav}},
        {"wav_ima_adpcm_11k_stereo.wav", {kWav, kWav, true, Family::Wav}},
        {"wav_mp3_32k_22k_mono.wav", {kWav, kWav, true, Family::Wav}},
        {"wav_ms_adpcm_16k_mono.wav", {kWav, kWav, true, Family::Wav}},
        {"wav_pcm16_8k_mono.wav", {kWav, kWav, true, Family::Wav}},
    };
    return table;
}

struct Extension {
    const char* text;
    int code;  // the code the name alone gives
    // The family has no parser yet: zan_GetMediaInfo gives the name's code
    // without an object and tries no other parser. Take the extension out
    // of this list when its family's parser lands.
    bool noParserYet;
};

// One extension per family, and ".dat" (a name of MPEG program streams).
constexpr Extension kExtensions[] = {
    {"wav", 1, false},   {"mp3", 9, false},   {"mp2", 2, false},   {"aac", 10, false},    {"amr", 11, false},
    {"avi", 512, false}, {"mp4", 517, false}, {"mov", 515, false}, {"m4a", 4, false},     {"wma", 3, true},
    {"asf", 514, true},  {"rm", 516, true},   {"ogg", 8, true},    {"mkv", 520, true},    {"flv", 519, true},
    {"swf", 522, true},  {"mpg", 513, true},  {"dat", 513, true},  {"dvr-ms", 523, true}, {"jpg", 256, true},
    {"ppt", 524, true},
};

bool IsMpegAudioName(const Extension& e) { return e.code == kMp3 || e.code == kMpegAudio; }

// Whether the parser the name picks reads the family's files itself.
bool NameServesFamily(const Extension& e, Family f) {
    switch (f) {
        case Family::MpegAudio: return IsMpegAudioName(e);
        case Family::Amr: return e.code == kAmr;
        default: return false;
    }
}

// The outcomes a file may get under a name; more than one only where the
// reason says so.
struct Allowed {
    std::vector<int> checks;
    std::vector<std::pair<int, bool>> infos;
};

Allowed AllowedFor(const Earned& earned, const Extension& e) {
    Allowed a;
    const bool isMpegAudio = earned.family == Family::MpegAudio;
    // zan_CheckMediaType.
    if (earned.family == Family::Image) {
        // Pictures are never probed (any file could pass a picture test):
        // the name decides.
        a.checks = {e.code};
    } else {
        a.checks = {earned.check};
        if (earned.alsoCheck != 0) a.checks.push_back(earned.alsoCheck);
        // The MPEG audio detector, run first for its own names, looks for
        // three chained frame headers anywhere in its first window; PCM,
        // DV or MP3 data inside another container can hold them.
        if (IsMpegAudioName(e) && !isMpegAudio) a.checks.insert(a.checks.end(), {kMpegAudio, kMp3});
    }
    // zan_GetMediaInfo.
    if (e.noParserYet) {
        a.infos = {{e.code, false}};
        // Once the family's parser lands, the fallback describes the file.
        if (earned.object) a.infos.push_back({earned.info, true});
    } else if (!earned.object) {
        // Nothing parses the file at all.
        a.infos = {{e.code, false}};
    } else if ((isMpegAudio || earned.family == Family::Amr) && !NameServesFamily(e, earned.family)) {
        // MPEG audio and AMR are never tried by the fallback (their tests
        // pass on too much): the name's parser fails and the name's code
        // comes back without an object.
        a.infos = {{e.code, false}};
    } else {
        a.infos = {{earned.info, true}};
        // The MPEG audio parser, picked by the name, searches for frames
        // the same way as its detector and may describe such a file.
        if (IsMpegAudioName(e) && !isMpegAudio) a.infos.insert(a.infos.end(), {{kMpegAudio, true}, {kMp3, true}});
    }
    return a;
}

std::vector<fs::path> MediaFiles() {
    std::vector<fs::path> files;
    const fs::path root = ZAN_TEST_MEDIA_DIR;
    for (const auto& entry : fs::recursive_directory_iterator(root)) {
        if (!entry.is_regular_file()) continue;
        const fs::path rel = fs::relative(entry.path(), root);
        const std::string ext = rel.extension().string();
        if (*rel.begin() == "tools" || ext == ".md" || ext == ".py" || ext == ".sh") continue;
        files.push_back(rel);
    }
    std::sort(files.begin(), files.end());
    return files;
}

std::string Key(const fs::path& rel) { return rel.generic_string(); }

int Check(const fs::path& p) { return zan_CheckMediaType(Utf16Path(p).z()); }

// The code, and whether an object came with it.
std::pair<int, bool> Info(const fs::path& p) {
    IMediaInfo* info = nullptr;
    const int code = zan_GetMediaInfo(Utf16Path(p).z(), &info);
    const bool object = info != nullptr;
    if (info != nullptr) info->Release();
    return {code, object};
}

// What the file gets under its own name: the expectation of files without
// a row in the table.
Earned UnderOwnName(const fs::path& file) {
    const auto [code, object] = Info(file);
    return {Check(file), code, object, Family::Other};
}

template <class T>
bool OneOf(const std::vector<T>& allowed, const T& v) {
    return std::find(allowed.begin(), allowed.end(), v) != allowed.end();
}

TEST(ProbeByContent, EveryFileUnderEveryExtension) {
    const std::vector<fs::path> files = MediaFiles();
    ASSERT_GT(files.size(), 40u);
    TempDir dir;
    const fs::path root = ZAN_TEST_MEDIA_DIR;
    for (const fs::path& rel : files) {
        const std::string key = Key(rel);
        const auto row = Expectations().find(key);
        const Earned earned = row != Expectations().end() ? row->second : UnderOwnName(root / rel);
        for (const Extension& e : kExtensions) {
            const fs::path copy = dir.Copy(root / rel, "probe." + std::string(e.text));
            const Allowed allowed = AllowedFor(earned, e);
            const int check = Check(copy);
            EXPECT_TRUE(OneOf(allowed.checks, check)) << key << " as ." << e.text << ": type check gave " << check;
            const std::pair<int, bool> info = Info(copy);
            EXPECT_TRUE(OneOf(allowed.infos, info))
                << key << " as ." << e.text << ": media info gave " << info.first << (info.second ? " with" : " without")
                << " an object";
            fs::remove(copy);
        }
    }
}

// The fault this test found: MP3 files named ".dat" were taken for ADTS
// AAC (the AAC detector runs first in the probe order).
TEST(ProbeByContent, Mp3NamedDatIsNotAac) {
    TempDir dir;
    for (const char* name : {"cbr_mpeg1_mono_64k_tags.mp3", "vbr_mpeg1_mono_xing.mp3", "cbr_mpeg2_stereo_16k_32k.mp3"}) {
        const fs::path copy = dir.Copy(fs::path(ZAN_TEST_MEDIA_DIR) / name, "x.dat");
        EXPECT_EQ(Check(copy), kMp3) << name;
    }
}

}  // namespace
}  // namespace zantest
