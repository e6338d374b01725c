// PresentationParser over the import plug-in SlideIngest: a test plug-in
// whose clip fills only the picture size, one that reports success without
// a clip, a missing plug-in, and the real plug-in on a deck written here.
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "api/FamilyTable.h"
#include "api/MediaInfoRequest.h"
#include "common/Harness.h"
#include "common/TestSupport.h"
#include "io/CodecIds.h"
#include "parsers/slides/PresentationParser.h"
#include "platform/Platform.h"
#if defined(ZAN_HAVE_SLIDE_INGEST)
#include "unit/slides/SlideTestSupport.h"
#endif

namespace zan {
namespace {

namespace fs = std::filesystem;

const fs::path kOutput = fs::path(ZAN_OUTPUT_DIR);
// The misbehaving test plug-ins, each in a folder that stands in for the
// library's.
const fs::path kTestPlugins = fs::path(ZAN_TEST_PLUGINS_DIR);

using Loaded = zantest::Loaded<>;

// Loads path with the plug-in folder of the library set to folder, through
// the factory as the entry points do (the parser gets the path only).
Loaded LoadDeck(const fs::path& folder, const fs::path& path) {
    platform::OverrideModuleFolder(folder.u16string());
    const ParserFactory make = FindParserFactory(MediaPresentation);
    EXPECT_NE(make, nullptr);
    const std::u16string name = path.u16string();
    Loaded l;
    l.Adopt(std::unique_ptr<MediaParser>(make(nullptr, name.c_str())));
    platform::OverrideModuleFolder(u"");
    return l;
}

// The clip sets only the picture size: the parser's codec name stays, and
// the record's kind is that of a picture stream in both records.
TEST(PresentationParser, ClipThatFillsOnlyTheSize) {
    const Loaded l = LoadDeck(kTestPlugins / "fixed_slide_clip", "/no/such/deck.pptx");
    EXPECT_EQ(l.result, ZAN_OK);
    ASSERT_EQ(l.StreamCount(), 1u);
    EXPECT_EQ(l->GetFormatCount(), 1u);
    EXPECT_EQ(l.Stream(0).kind, ZAN_STREAM_VIDEO);
    EXPECT_EQ(l.Format(0).kind, ZAN_STREAM_VIDEO);
    EXPECT_EQ(l.CodecName(0), "Uncompressed RGB");
    // 1024x768 only when slot 12 was called with 1 before the stream.
    EXPECT_EQ(l.Stream(0).format.video.width, 1024u);
    EXPECT_EQ(l.Stream(0).format.video.height, 768u);
    EXPECT_EQ(l.Format(0).codecId, kCodecUncompressedRgb);
    EXPECT_EQ(l.Format(0).format.video.width, 1024u);
    EXPECT_EQ(l.Format(0).format.video.height, 768u);
    EXPECT_EQ(l.Duration(), 120000u);
    EXPECT_EQ(l.U32(KeyMediaType), MediaPresentation);
    EXPECT_EQ(l.U32(KeySeekable), 1u);
}

// Success without a clip describes nothing: Load fails.
TEST(PresentationParser, SuccessWithoutClipFails) {
    const Loaded l = LoadDeck(kTestPlugins / "null_clip", "/no/such/deck.ppt");
    EXPECT_EQ(l.result, ZAN_E_FAIL);
    EXPECT_EQ(l.StreamCount(), 0u);
    EXPECT_EQ(l.U32(KeyMediaType), 0u);
}

TEST(PresentationParser, MissingPluginFails) {
    zantest::TempDir empty;
    const Loaded l = LoadDeck(empty.path(), "/no/such/deck.ppt");
    EXPECT_EQ(l.result, ZAN_E_FAIL);
    EXPECT_EQ(l.StreamCount(), 0u);
    EXPECT_EQ(l.U32(KeyMediaType), 0u);
    EXPECT_EQ(l.U32(KeySeekable), 1u);
}

#if defined(ZAN_HAVE_SLIDE_INGEST)
TEST(PresentationParser, RealPluginOnDecks) {
    zantest::TempDir dir;
    const fs::path package = dir.path() / "deck.pptx";
    ASSERT_TRUE(zantest::PresentationPackage(zantest::PresentationXml(9144000, 6858000, 24)).Write(package));
    const fs::path binary =
        dir.Write("deck.ppt", zantest::BinaryPresentation(zantest::PowerPointDocument(5760, 4320, 24)));
    for (const fs::path& file : {package, binary}) {
        SCOPED_TRACE(file.string());
        const Loaded l = LoadDeck(kOutput, file);
        EXPECT_EQ(l.result, ZAN_OK);
        ASSERT_EQ(l.StreamCount(), 1u);
        EXPECT_EQ(l.Stream(0).kind, ZAN_STREAM_VIDEO);
        EXPECT_EQ(l.Format(0).kind, ZAN_STREAM_VIDEO);
        EXPECT_EQ(l.Format(0).codecId, kCodecUncompressedRgb);
        EXPECT_EQ(l.Format(0).format.video.width, 960u);
        EXPECT_EQ(l.Format(0).format.video.height, 720u);
        EXPECT_EQ(l.Duration(), 120000u);
        EXPECT_EQ(l.U32(KeyMediaType), MediaPresentation);
    }
    const Loaded broken = LoadDeck(kOutput, dir.Write("broken.pptx", std::vector<uint8_t>(3000, 'P')));
    EXPECT_EQ(broken.result, ZAN_E_FAIL);
    EXPECT_EQ(broken.U32(KeyMediaType), 0u);
}

// The type check finds a presentation by its content under any name: a
// ZIP package or a compound file in which the slide plug-in finds slides.
// Packages and compound files of other documents are not taken for one.
TEST(DetectPresentation, ByContentUnderAnyName) {
    zantest::TempDir dir;
    const fs::path package = dir.path() / "made.pptx";
    ASSERT_TRUE(zantest::PresentationPackage(zantest::PresentationXml(9144000, 6858000, 3)).Write(package));
    const fs::path binary = dir.Write("made.ppt", zantest::BinaryPresentation(zantest::PowerPointDocument(5760, 4320, 3)));
    const fs::path letter = dir.path() / "letter.docx";
    ASSERT_TRUE(zantest::ZipWriter().Part("word/document.xml", "<w:document/>").Write(letter));
    const fs::path sheet =
        dir.Write("sheet.xls", zantest::CompoundFileBuilder().Stream(u"", u"Workbook", zantest::Bytes().Zeros(600)).Build());
    const struct {
        fs::path file;
        std::vector<const char*> extensions;
        MediaTypeCode code;
    } cases[] = {
        {package, {"ppt", "xyz", "ogg", "dat"}, MediaPresentation},
        {binary, {"pptx", "xyz", "ogg", "dat", "mp3"}, MediaPresentation},
        {zantest::MediaDir() / "slides" / "slides3_16x9.pptx", {"xyz", "rm", "wav"}, MediaPresentation},
        {letter, {"xyz"}, 0},
        {sheet, {"xyz"}, 0},
    };
    platform::OverrideModuleFolder(kOutput.u16string());
    for (const auto& c : cases) {
        for (const char* extension : c.extensions) {
            const std::string name = "copy-" + c.file.filename().string() + "." + extension;
            const fs::path copy = dir.Copy(c.file, name);
            EXPECT_EQ(static_cast<MediaTypeCode>(CheckMediaType(copy.u16string().c_str())), c.code)
                << c.file.filename() << " as " << name;
        }
    }
    platform::OverrideModuleFolder(u"");
}
#endif

}  // namespace
}  // namespace zan
