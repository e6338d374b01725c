// Program and transport streams made with ffmpeg (commands in
// tests/media/README.md), read through the real engine component loaded
// from the output folder. What each file holds is checked against ffprobe
// by the oracle (tests/media/expected.json); here, the detector on every
// file and a file of noise.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <vector>

#include "api/FamilyTable.h"
#include "common/Readers.h"
#include "common/MediaFiles.h"
#include "common/TestSupport.h"
#include "io/FileSource.h"
#include "parsers/mpegstream/MpegStreamParser.h"
#include "platform/Platform.h"
#include "platform/Text.h"

namespace zan {
namespace {

const std::filesystem::path kMedia = zantest::MediaDir() / "mpegstream";

class MpegRealFiles : public ::testing::Test {
protected:
    void SetUp() override { platform::OverrideModuleFolder(Utf8ToUtf16(ZAN_OUTPUT_DIR)); }
    void TearDown() override { platform::OverrideModuleFolder(u""); }
};

TEST_F(MpegRealFiles, DetectorConfirmsEachFile) {
    for (const auto& path : zantest::MediaFiles(kMedia)) {
        FileSource file;
        ASSERT_NE(file.Open(path.u16string()), 0u) << path;
        SourceHandle handle(&file);
        EXPECT_EQ(DetectMpegStream(handle, nullptr), MediaMpegStream) << path;
    }
}

TEST_F(MpegRealFiles, RandomFileNamedTsGivesNoStreams) {
    std::vector<uint8_t> noise(40000);
    uint32_t x = 7;
    for (auto& b : noise) b = static_cast<uint8_t>((x = x * 1103515245 + 12345) >> 24);
    zantest::TempDir dir;
    const std::u16string u16 = zantest::U16(dir.Write("random.ts", noise));
    MpegStreamParser parser(u16.c_str());
    EXPECT_EQ(parser.Load(), ZAN_E_FAIL);
}

}  // namespace
}  // namespace zan
