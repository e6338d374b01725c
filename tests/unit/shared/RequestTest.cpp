// The fallback that tries other parsers, and the type check framework.
#include <gtest/gtest.h>

#include <ostream>

#include "api/Fallback.h"
#include "api/MediaInfoRequest.h"
#include "api/FamilyTable.h"
#include "common/TestSupport.h"
#include "io/MemorySource.h"
#include "api/TypeCheck.h"

namespace zan {
namespace {

using zantest::Bytes;
using zantest::TempDir;
using zantest::U16;

constexpr ZanGuid kOtherIid = {0x01234567, 0x89AB, 0xCDEF, {1, 2, 3, 4, 5, 6, 7, 8}};

TEST(Fallback, FileThatCannotBeOpenedGivesZero) {
    TempDir dir;
    void* out = reinterpret_cast<void*>(0x99);
    EXPECT_EQ(ProbeParsers(U16(dir / "missing.wav").c_str(), MediaWav, &ZAN_IID_IMediaInfo, &out), 0u);
    EXPECT_EQ(out, reinterpret_cast<void*>(0x99));
}

TEST(Fallback, WavCandidateLoadsAFileWithAnotherExtension) {
    TempDir dir;
    const auto path = dir.Write("sound.apic", zantest::WavHeader(1764036));
    void* out = nullptr;
    ASSERT_EQ(ProbeParsers(U16(path).c_str(), MediaAttachedPicture, &ZAN_IID_IInfoAttributes, &out), 1u);
    ASSERT_NE(out, nullptr);
    auto* attrs = static_cast<IInfoAttributes*>(out);
    EXPECT_EQ(attrs->GetFormatCount(), 1u);
    EXPECT_EQ(attrs->GetDurationMs(), 10000u);
    EXPECT_EQ(attrs->Release(), 0u) << "the caller holds the only reference";
}

TEST(Fallback, NoCandidateLoadsGivesTheExtensionsCode) {
    TempDir dir;
    const auto path = dir.Write("notes.wav", Bytes().Text("not a media file\n"));
    void* out = reinterpret_cast<void*>(0x99);
    EXPECT_EQ(ProbeParsers(U16(path).c_str(), MediaWav, &ZAN_IID_IMediaInfo, &out), 1u);
    EXPECT_EQ(out, reinterpret_cast<void*>(0x99));
}

TEST(Fallback, FirstLoadingCandidateThatRefusesTheIidEndsTheProbe) {
    TempDir dir;
    const auto path = dir.Write("sound.apic", zantest::WavHeader(1764036));
    void* out = reinterpret_cast<void*>(0x99);
    EXPECT_EQ(ProbeParsers(U16(path).c_str(), MediaAttachedPicture, &kOtherIid, &out), 257u);
    EXPECT_EQ(out, reinterpret_cast<void*>(0x99));
}

TEST(ParserRegistry, FactoryRows) {
    EXPECT_NE(FindParserFactory(MediaWav), nullptr);
    EXPECT_NE(FindParserFactory(MediaAttachedPicture), nullptr);
    EXPECT_NE(FindParserFactory(MediaWtv), nullptr);
    EXPECT_EQ(FindParserFactory(MediaUnknown), nullptr);
    EXPECT_FALSE(InCodeSet(CodeSet{}, 0)) << "code 0 is never in a set";
}

// ---- type check ---------------------------------------------------------

struct ContentCase {
    const char* name;
    Bytes bytes;
    MediaTypeCode extensionCode;
    MediaTypeCode result;
};

void PrintTo(const ContentCase& c, std::ostream* os) { *os << c.name; }

class TypeCheck : public ::testing::TestWithParam<ContentCase> {};

TEST_P(TypeCheck, DetectorThenProbesThenExtension) {
    const ContentCase& c = GetParam();
    MemorySource memory(c.bytes.vec());
    SourceHandle handle(&memory);
    EXPECT_EQ(DetectContent(handle, c.extensionCode, u"x"), c.result) << c.name;
}

INSTANTIATE_TEST_SUITE_P(
    Files, TypeCheck,
    ::testing::Values(
        ContentCase{"WAV as .wav", zantest::WavHeader(36), MediaWav, 1},
        ContentCase{"WAV as .apic: found by the probes", zantest::WavHeader(36), MediaAttachedPicture, 1},
        ContentCase{"WAV without extension", zantest::WavHeader(36), MediaUnknown, 1},
        ContentCase{"picture as .apic", zantest::PictureTagHeader(10, 10), MediaAttachedPicture, 257},
        // The picture-tag detector is never probed.
        ContentCase{"picture as .wav", zantest::PictureTagHeader(10, 10), MediaWav, 1},
        ContentCase{"picture without extension", zantest::PictureTagHeader(10, 10), MediaUnknown, 0},
        ContentCase{"text as .wav", Bytes().Text("just some text\n"), MediaWav, 1},
        ContentCase{"text as .mp3", Bytes().Text("just some text\n"), MediaMp3, 9},
        ContentCase{"empty as .wav", Bytes(), MediaWav, 1},
        ContentCase{"empty as .avi", Bytes(), MediaAvi, 512},
        ContentCase{"empty without extension", Bytes(), MediaUnknown, 0}));

TEST(TypeCheckPaths, ProbeAllNeverProbesThePictureTag) {
    MemorySource wav(zantest::WavHeader(36).vec());
    SourceHandle wavHandle(&wav);
    EXPECT_EQ(ProbeAll(wavHandle, MediaAvi, u"x"), 1u);
    MemorySource picture(zantest::PictureTagHeader(10, 10).vec());
    SourceHandle pictureHandle(&picture);
    EXPECT_EQ(ProbeAll(pictureHandle, MediaUnknown, u"x"), 0u);
}

TEST(TypeCheckPaths, Paths) {
    TempDir dir;
    EXPECT_EQ(CheckMediaType(nullptr), 0);
    EXPECT_EQ(CheckMediaType(U16(dir / "absent.wtv").c_str()), 525) << "WTV is not opened";
    EXPECT_EQ(CheckMediaType(U16(dir / "absent.wav").c_str()), 0);
    const auto empty = dir.Write("empty.wav", {});
    EXPECT_EQ(CheckMediaType(U16(empty).c_str()), 1);
    const auto noext = dir.Write("noext", zantest::WavHeader(36));
    EXPECT_EQ(CheckMediaType(U16(noext).c_str()), 1);
}

}  // namespace
}  // namespace zan
