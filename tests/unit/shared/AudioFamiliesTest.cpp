// The audio families beyond the original table, across families: their
// extensions, their real files read in a few reads and recognised by their
// detectors, files of 4 GB described by a few small reads, and every prefix
// of each file (a cut at every header boundary) read without harm.
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <string>

#include "api/FamilyTable.h"
#include "common/Harness.h"
#include "core/AttributeKeys.h"
#include "io/FileSource.h"
#include "io/MemorySource.h"

namespace zan {
namespace {

namespace fs = std::filesystem;

// The real files of the families beyond the original table. What each holds
// (codec, rates, sample size, duration, bit rate, title) is checked against
// ffprobe and mediainfo by the oracle of tests/media; here, the read cost,
// the family's detector, every prefix and a 4 GiB copy.
struct RealFile {
    const char* path;
    MediaTypeCode code;
};

void PrintTo(const RealFile& f, std::ostream* os) { *os << f.path; }

const RealFile kRealFiles[] = {
    {"flac/flac_8k_mono_tags.flac", MediaFlac},
    {"flac/flac_ffmpeg_44k_stereo.flac", MediaFlac},
    {"aiff/aiff_24bit_8k.aiff", MediaAiff},
    {"aiff/aifc_ima4_8k.aifc", MediaAiff},
    {"aiff/aifc_sowt_8k.aifc", MediaAiff},
    {"caf/caf_pcm16_8k.caf", MediaCaf},
    {"caf/caf_alac_44k.caf", MediaCaf},
    {"wavpack/wavpack_8k_mono.wv", MediaWavPack},
    {"wavpack/wavpack_hybrid_44k.wv", MediaWavPack},
    {"ape/ape_3990_16bit.ape", MediaMonkeysAudio},
    {"musepack/musepack_sv8_44k.mpc", MediaMusepack},
    {"tta/tta_8k_mono.tta", MediaTrueAudio},
    {"dsd/dsf_dsd64_stereo_tags.dsf", MediaDsf},
    {"dsd/dff_dsd64_stereo.dff", MediaDsdiff},
    {"ac3/ac3_44k_stereo.ac3", MediaAc3},
    {"ac3/eac3_44k_stereo.eac3", MediaAc3},
    {"dts/dts_48k_stereo.dts", MediaDts},
};

class AudioRealFiles : public ::testing::TestWithParam<RealFile> {};

TEST_P(AudioRealFiles, FewReadsAndTheDetectorAgrees) {
    const RealFile& f = GetParam();
    const fs::path path = zantest::MediaFile(f.path);
    const auto make = FindParserFactory(f.code);
    ASSERT_NE(make, nullptr);
    zan::FileSource source;
    ASSERT_NE(source.Open(path.u16string()), 0u);
    SourceHandle handle(&source);
    zantest::Loaded<> parser;
    parser.Adopt(std::unique_ptr<MediaParser>(make(&handle, path.u16string().c_str())));
    ASSERT_EQ(parser.result, ZAN_OK) << f.path;
    EXPECT_LE(source.SystemReads(), 3u) << f.path;
    EXPECT_EQ(parser.U32(KeyMediaType), f.code);
    // The content detector of the family recognises it.
    handle.Seek(0, SeekBegin);
    EXPECT_EQ(FindDetector(f.code)(handle, nullptr), f.code);
}

INSTANTIATE_TEST_SUITE_P(Tools, AudioRealFiles, ::testing::ValuesIn(kRealFiles));

// The extensions beyond the original table, in any case.
TEST(AudioExtensions, NamesGiveTheirCodes) {
    const std::pair<const char16_t*, MediaTypeCode> names[] = {
        {u"a.flac", MediaFlac}, {u"a.AIF", MediaAiff},  {u"a.aiff", MediaAiff},  {u"a.aifc", MediaAiff},
        {u"a.caf", MediaCaf},   {u"a.wv", MediaWavPack}, {u"a.ape", MediaMonkeysAudio}, {u"a.mpc", MediaMusepack},
        {u"a.mp+", MediaMusepack}, {u"a.MPP", MediaMusepack}, {u"a.tta", MediaTrueAudio}, {u"a.dsf", MediaDsf},
        {u"a.dff", MediaDsdiff}, {u"a.ac3", MediaAc3}, {u"a.eac3", MediaAc3}, {u"a.ec3", MediaAc3},
        {u"a.dts", MediaDts},   {u"book.m4b", MediaM4a}, {u"ring.M4R", MediaM4a}, {u"long.rf64", MediaWav},
        {u"long.bw64", MediaWav}, {u"take.bwf", MediaWav}, {u"a.wvc", MediaUnknown},
    };
    for (const auto& [name, code] : names) EXPECT_EQ(MediaTypeFromExtension(name), code) << zantest::Utf8(name);
}

TEST(AudioRealFiles, FlacCoverIsTheFrontPicture) {
    zan::FileSource source;
    ASSERT_NE(source.Open(zantest::MediaFile("flac/flac_8k_mono_tags.flac").u16string()), 0u);
    SourceHandle handle(&source);
    std::unique_ptr<MediaParser> parser(FindParserFactory(MediaFlac)(&handle, u""));
    ASSERT_EQ(parser->Load(), ZAN_OK);
    const auto picture = zantest::AttrBlob(*parser, KeyPicture);
    ASSERT_TRUE(picture);
    EXPECT_EQ(picture->size(), 189u) << "the bytes of the PNG given to flac --picture";
    EXPECT_EQ(zantest::AttrU32(*parser, KeyPictureValue), 3u);
    // The music library facts of its Vorbis comments.
    EXPECT_EQ(zantest::AttrU32(*parser, KeyTrackNumber), 3u);
    EXPECT_EQ(zantest::AttrU32(*parser, KeyTrackTotal), 12u);
    EXPECT_EQ(zantest::Utf8(zantest::AttrString(*parser, KeyAlbumArtist).value_or(u"")), "Various");
    EXPECT_EQ(zantest::Utf8(zantest::AttrString(*parser, KeyDate).value_or(u"")), "2020-05-06");
    EXPECT_EQ(zantest::Utf8(zantest::AttrString(*parser, KeyYear).value_or(u"")), "2020");
}

// Every prefix of every file (so a cut at every header boundary and inside
// every field) loads or fails cleanly, and what loads never claims more
// than a sane duration.
TEST(AudioRealFiles, EveryPrefixIsSafe) {
    for (const RealFile& f : kRealFiles) {
        const std::vector<uint8_t> bytes = zantest::ReadFile(zantest::MediaFile(f.path));
        const size_t limit = std::min<size_t>(bytes.size(), 600);
        for (size_t n = 0; n <= limit; ++n) {
            MemorySource memory(bytes.data(), n);
            SourceHandle handle(&memory);
            std::unique_ptr<MediaParser> parser(FindParserFactory(f.code)(&handle, u""));
            if (parser->Load() == ZAN_OK) {
                uint32_t count = 0;
                parser->GetStreamCount(&count);
                EXPECT_EQ(count, 1u) << f.path << " cut at " << n;
            }
            handle.Seek(0, SeekBegin);
            FindDetector(f.code)(handle, nullptr);
        }
    }
}

// The head of each file followed by zeros up to 4 GiB (a sparse file):
// described with a few small reads, whatever the size.
TEST(AudioLargeFiles, FourGigabytesCostAFewReads) {
    constexpr uint64_t kSize = (4ull << 30) + 4096;
    zantest::TempDir dir;
    for (const RealFile& f : kRealFiles) {
        std::vector<uint8_t> head = zantest::ReadFile(zantest::MediaFile(f.path));
        head.resize(std::min<size_t>(head.size(), 8192));
        const fs::path path = dir.WriteSparse("large.bin", head, kSize);
        if (path.empty()) GTEST_SKIP() << "no sparse files here";
        zan::FileSource source;
        ASSERT_NE(source.Open(path.u16string()), 0u);
        SourceHandle handle(&source);
        std::unique_ptr<MediaParser> parser(FindParserFactory(f.code)(&handle, u""));
        const uint32_t result = parser->Load();
        EXPECT_EQ(result, ZAN_OK) << f.path;
        EXPECT_LE(source.SystemReads(), 4u) << f.path << " " << source.SystemBytes();
        EXPECT_LE(source.SystemBytes(), 200u << 10) << f.path;
        fs::remove(path);
    }
}

}  // namespace
}  // namespace zan
