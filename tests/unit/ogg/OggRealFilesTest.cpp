// Files made with oggenc, opusenc, flac, speexenc and ffmpeg (commands in
// tests/media/README.md). What each file holds is checked against ffprobe
// by the oracle (tests/media/expected.json); these are the parser's own
// promises on them.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "common/Harness.h"
#include "common/MediaFiles.h"
#include "common/TestSupport.h"
#include "io/FileSource.h"
#include "parsers/ogg/OggParser.h"

namespace zan {
namespace {

std::vector<std::filesystem::path> OggFiles() { return zantest::MediaFiles(zantest::MediaFile("ogg")); }

// The first and last 64 KiB: two system reads whatever the file's length.
TEST(OggRealFiles, HeadAndTailCostTwoReads) {
    for (const auto& file : OggFiles()) {
        const auto ogg = zantest::LoadFile<OggParser>(file);
        ASSERT_EQ(ogg.result, ZAN_OK) << file;
        EXPECT_LE(ogg.SystemReads(), 2u) << file;
    }
}

TEST(OggRealFiles, DetectorAgreesWithTheParser) {
    for (const auto& file : OggFiles()) {
        const auto ogg = zantest::LoadFile<OggParser>(file);
        FileSource source;
        ASSERT_NE(source.Open(file.u16string()), 0u) << file;
        SourceHandle handle(&source);
        EXPECT_EQ(DetectOgg(handle, file.u16string().c_str()), ogg->ReportedType()) << file;
    }
}

// Tags beyond title and artist, and the front cover: opusenc writes it as
// a METADATA_BLOCK_PICTURE comment, flac as a PICTURE metadata block. The
// cover is the JPEG file given to both, byte for byte.
TEST(OggRealFiles, TagsAndCover) {
    const std::vector<uint8_t> cover = zantest::ReadFile(zantest::MediaFile("picture/picture_64x48.jpg"));
    ASSERT_EQ(cover.size(), 535u);
    for (const char* file : {"ogg/opus_cover_tags_16k_mono.opus", "ogg/flac_ogg_cover_16k_mono.oga"}) {
        const auto ogg = zantest::LoadFile<OggParser>(zantest::MediaFile(file));
        ASSERT_EQ(ogg.result, ZAN_OK) << file;
        EXPECT_EQ(ogg.Text(KeyTitle), "Night Drive") << file;
        EXPECT_EQ(ogg.Text(KeyAlbum), "Ogg Tests") << file;
        EXPECT_EQ(ogg.Text(KeyGenre), "Jazz") << file;
        EXPECT_EQ(ogg.Text(KeyYear), "2021") << file;
        EXPECT_EQ(ogg.Text(KeyDescription), "A quiet tone") << file;
        EXPECT_EQ(ogg.Text(KeyRights), "2021 Ana N\xc3\xba\xc3\xb1" "ez") << file;
        EXPECT_EQ(ogg.Blob(KeyPicture), cover) << file;
        EXPECT_EQ(ogg.U32(KeyPictureValue), 3u) << file;
    }
}

TEST(OggRealFiles, EveryTruncationEndsCleanly) {
    const std::vector<uint8_t> whole = zantest::ReadFile(zantest::MediaFile("ogg/theora_vorbis.ogv"));
    ASSERT_FALSE(whole.empty());
    for (size_t n = 0; n < whole.size(); n += 13) {
        const auto ogg =
            zantest::Load<OggParser>(std::vector<uint8_t>(whole.begin(), whole.begin() + static_cast<long>(n)));
        if (ogg.ok()) {
            EXPECT_EQ(ogg.U32(KeyMediaType), MediaOggTheora) << n;
        }
    }
}

}  // namespace
}  // namespace zan
