// The MP4 parser through the request road: the factory for .mp4 / .m4a /
// .mov, the fallback for an MP4 file under another extension, and the
// content check with the family's detector.
#include <gtest/gtest.h>

#include "unit/mp4/Mp4TestSupport.h"
#include "api/Fallback.h"
#include "api/MediaInfoRequest.h"
#include "api/FamilyTable.h"
#include "core/AttributeKeys.h"
#include "api/TypeCheck.h"

namespace zan {
namespace {

using namespace zan::test;

const std::filesystem::path kMedia = zantest::MediaDir() / "mp4";

class Mp4Dispatch : public ::testing::Test {
protected:
    // A copy of a test file under another name.
    std::u16string Copy(const std::string& from, const std::string& as) {
        const auto to = folder_.path() / as;
        std::filesystem::copy_file(kMedia / from, to, std::filesystem::copy_options::overwrite_existing);
        return Utf8ToUtf16(to.string());
    }
    static int Get(const std::u16string& path, IMediaInfo** out) {
        return GetMediaInfo(path.c_str(), &ZAN_IID_IMediaInfo, reinterpret_cast<void**>(out));
    }
    zantest::TempDir folder_;
};

TEST_F(Mp4Dispatch, FactoryServesTheFamilyExtensions) {
    struct Case {
        const char* file;
        const char* as;
        int code;
    };
    for (const Case& c : {Case{"h264_high_aac.mp4", "a.mp4", 517}, Case{"aac_only.m4a", "b.m4a", 4},
                          Case{"h264_aac.mov", "c.mov", 517}, Case{"h264_aac_cmov.mov", "d.mov", 515},
                          Case{"h263_aac.3gp", "e.3gp", 517}, Case{"h264_aac.f4v", "f.f4v", 517}}) {
        IMediaInfo* info = nullptr;
        EXPECT_EQ(Get(Copy(c.file, c.as), &info), c.code) << c.as;
        ASSERT_NE(info, nullptr);
        uint32_t ms = 0;
        info->GetDuration(&ms);
        EXPECT_GT(ms, 900u);
        EXPECT_EQ(info->Release(), 0u);
    }
}

TEST_F(Mp4Dispatch, AudioFileNamedMp4StillReportsAudio) {
    IMediaInfo* info = nullptr;
    EXPECT_EQ(Get(Copy("aac_only.m4a", "x.mp4"), &info), 4);
    ASSERT_NE(info, nullptr);
    info->Release();
}

TEST_F(Mp4Dispatch, FallbackFindsMp4UnderOtherExtensions) {
    // The AVI and MPEG stream candidates are skipped for their own codes,
    // so this holds with or without those parsers.
    for (const auto& [name, code] : {std::pair{"clip.avi", MediaAvi}, std::pair{"clip.mpg", MediaMpegStream},
                                     std::pair{"clip.wav", MediaWav}}) {
        const std::u16string path = Copy("h264_main_aac.mp4", name);
        void* out = nullptr;
        EXPECT_EQ(ProbeParsers(path.c_str(), code, &ZAN_IID_IMediaInfo, &out), MediaMp4) << name;
        ASSERT_NE(out, nullptr);
        auto* info = static_cast<IMediaInfo*>(out);
        uint32_t count = 0;
        info->GetStreamCount(&count);
        EXPECT_EQ(count, 2u);
        info->Release();
    }
}

TEST_F(Mp4Dispatch, Mp4NamedWavLoadsThroughTheFallback) {
    IMediaInfo* info = nullptr;
    EXPECT_EQ(Get(Copy("h264_main_aac.mp4", "clip.wav"), &info), 517);
    ASSERT_NE(info, nullptr);
    info->Release();
}

TEST_F(Mp4Dispatch, Mp4NamedAvi) {
    IMediaInfo* info = nullptr;
    const int code = Get(Copy("h264_main_aac.mp4", "clip.avi"), &info);
    if (FindParserFactory(MediaAvi) == nullptr) {
        // Without an AVI parser the extension's code comes back at once.
        EXPECT_EQ(code, static_cast<int>(MediaAvi));
        EXPECT_EQ(info, nullptr);
    } else {
        EXPECT_EQ(code, 517);
        ASSERT_NE(info, nullptr);
        info->Release();
    }
}

TEST_F(Mp4Dispatch, NotAnMp4FailsTheFallbackCandidate) {
    const auto file = folder_.Write("noise.m4a", Bytes(4096, 0x41));
    IMediaInfo* info = nullptr;
    EXPECT_EQ(Get(Utf8ToUtf16(file.string()), &info), 4);  // the extension's code, no object
    EXPECT_EQ(info, nullptr);
}

TEST_F(Mp4Dispatch, ContentCheck) {
    EXPECT_EQ(CheckMediaType(Copy("h264_main_aac.mp4", "clip.avi").c_str()), 517);
    EXPECT_EQ(CheckMediaType(Copy("h264_main_aac.mp4", "clip.mov").c_str()), 517);
    EXPECT_EQ(CheckMediaType(Copy("aac_only.m4a", "song.mp4").c_str()), 4);
    EXPECT_EQ(CheckMediaType(Copy("h264_aac_cmov.mov", "old.mp4").c_str()), 515);
    // An unknown extension has no detector of its own; the probe finds it.
    EXPECT_EQ(CheckMediaType(Copy("h264_aac.mov", "movie.xyz").c_str()), 517);
}

TEST_F(Mp4Dispatch, DetectorOnAMemorySource) {
    const Bytes movie = AvcAacMovie();
    MemorySource memory(movie);
    SourceHandle handle(&memory);
    const Detector detectMp4 = FindDetector(MediaMp4);
    ASSERT_NE(detectMp4, nullptr);
    EXPECT_EQ(detectMp4(handle, u""), MediaMp4);
    MemorySource empty(Bytes{});
    SourceHandle none(&empty);
    EXPECT_EQ(detectMp4(none, u""), 0u);
    EXPECT_EQ(ProbeAll(handle, MediaWav, u""), MediaMp4);
    EXPECT_EQ(ProbeAll(handle, MediaMp4, u""), 0u);  // its own detector is skipped
}

}  // namespace
}  // namespace zan
