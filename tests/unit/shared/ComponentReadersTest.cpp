// The run-time components read through a reader as they read a file: the
// tag component, the MPEG stream engine, the stream splitter and the
// import plug-ins each answer the same from the library's reader as from
// the path. A component of the original contracts (no reader entry) is
// given the path where there is one, and is reported missing where there
// is none (a host's reader).
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "common/Harness.h"
#include "common/MediaFiles.h"
#include "common/TestReaders.h"
#include "core/ID3TagStep.h"
#include "io/FileSource.h"
#include "io/ReaderSource.h"
#include "io/SourceReader.h"
#include "parsers/mpegstream/MpegStreamParser.h"
#include "parsers/mpegstream/SplitterWalk.h"
#include "parsers/slides/PresentationParser.h"
#include "platform/ComponentCache.h"
#include "platform/ID3TagComponent.h"
#include "platform/ImportPlugin.h"
#include "plugins/AuxParse1/MxparApi.h"
#include "plugins/Ingest/ImportClip.h"
#include "SplitterObjects.h"

namespace zan {
namespace {

using zantest::MemoryReader;

// Widens one char to one char16_t without decoding, which is right for ASCII text only. The
// build's output folder goes through here too, so its path has to be plain ASCII.
std::u16string Ascii(const char* text) { return std::u16string(text, text + std::char_traits<char>::length(text)); }

// Points the library's folder at the build's output folder for a test.
struct OutputFolder {
    OutputFolder() { platform::OverrideModuleFolder(Ascii(ZAN_OUTPUT_DIR)); }
    // Runs on every way out of a test body, including the early return of a failed ASSERT or a
    // GTEST_SKIP, so the override does not reach the tests that follow.
    ~OutputFolder() { platform::OverrideModuleFolder(u""); }
};

std::vector<uint8_t> Media(const char* name) { return zantest::ReadBytes(zantest::MediaFile(name)); }
std::u16string MediaPath(const char* name) { return zantest::MediaFile(name).u16string(); }

// What a tag component says about one file, gathered so that a single comparison covers the texts,
// the picture bytes and the picture type.
struct TagAnswers {
    std::vector<std::u16string> texts;
    std::vector<uint8_t> picture;
    uint32_t pictureType = 0;
    bool operator==(const TagAnswers&) const = default;
};

// Asks for texts 0 to 7 and then the picture. The component must already be open.
TagAnswers AnswersOf(platform::ID3TagComponent& component) {
    TagAnswers a;
    for (uint32_t i = 0; i < 8; ++i) {
        std::u16string text;
        a.texts.push_back(component.GetText(i, &text) ? text : u"<none>");
    }
    a.picture = component.GetPicture(&a.pictureType);
    return a;
}

TEST(ComponentReaders, TagComponentReadsTheReaderAsTheFile) {
#if !defined(ZAN_HAVE_ID3_COMPONENT)
    // The skip returns from the test, so the rest is compiled but not run in such a build.
    GTEST_SKIP() << "PuxID3Parser was not built (no TagLib)";
#endif
    const OutputFolder folder;
    for (const char* name : {"id3v24_cover.mp3", "id3v23_v1.mp3", "cbr_mpeg1_mono_64k_tags.mp3"}) {
        platform::ID3TagComponent byPath;
        ASSERT_TRUE(byPath.Load());
        ASSERT_TRUE(byPath.OpenFile(MediaPath(name))) << name;
        platform::ID3TagComponent byReader;
        ASSERT_TRUE(byReader.Load());
        MemoryReader reader(Media(name));
        // No path comes with the reader, so the answers compared below can only have come from the
        // reader's bytes.
        ASSERT_TRUE(byReader.Open(reader.Get(), u"")) << name;
        EXPECT_EQ(AnswersOf(byReader), AnswersOf(byPath)) << name;
        EXPECT_TRUE(reader.NoByteAskedTwice());
    }
    // A reader that fails is a file the component cannot read.
    platform::ID3TagComponent failing;
    ASSERT_TRUE(failing.Load());
    MemoryReader reader(Media("id3v24_cover.mp3"));
    reader.Answering(MemoryReader::Answer::FailFrom, 100);
    EXPECT_FALSE(failing.Open(reader.Get(), u""));
    std::u16string text;
    // After a failed open the component must not answer from whatever it managed to read before
    // the failure.
    EXPECT_FALSE(failing.GetText(0, &text));
}

TEST(ComponentReaders, EngineReadsTheReaderAsTheFile) {
    const mxpar::EngineFunctions engine = mxpar::LinkedEngineFunctions();
    // The reader entry is optional in the function table, as the last test in this file shows by
    // clearing it, so it is checked before it is called.
    ASSERT_NE(engine.createFromReader, nullptr);
    for (const char* name : {"mpegstream/h264_aac.ts", "mpegstream/mpeg2_ac3_dvd.vob", "mpegstream/two_programs.ts"}) {
        const std::u16string path = MediaPath(name);
        // The cast passes the UTF-16 text on unchanged. The string is a named local, so the
        // pointer stays valid for the whole call.
        void* fromFile = engine.create(reinterpret_cast<const zan_char*>(path.c_str()));
        MemoryReader reader(Media(name));
        void* fromReader = engine.createFromReader(reader.Get());
        ASSERT_NE(fromFile, nullptr) << name;
        ASSERT_NE(fromReader, nullptr) << name;
        // The two start values differ on purpose here and for the counts and widths below: if
        // neither call wrote its result, 1 against 2 would fail instead of passing as equal.
        uint64_t d1 = 1, d2 = 2;
        engine.getDuration(fromFile, &d1, 0, 0, 1);
        engine.getDuration(fromReader, &d2, 0, 0, 1);
        EXPECT_EQ(d1, d2) << name;
        int32_t p1 = -1, p2 = -2;
        engine.getProgramCounts(fromFile, &p1);
        engine.getProgramCounts(fromReader, &p2);
        EXPECT_EQ(p1, p2) << name;
        uint32_t w1 = 1, w2 = 2;
        engine.getWidth(fromFile, &w1, 0, 0);
        engine.getWidth(fromReader, &w2, 0, 0);
        EXPECT_EQ(w1, w2) << name;
        // Both engine objects are released inside the loop, while the reader that one of them was
        // made from is still alive.
        engine.release(fromFile);
        engine.release(fromReader);
    }
    // A zeroed reader has no functions to call. Creation must refuse it with null, just as it
    // refuses a null pointer.
    ZanReader unusable{};
    EXPECT_EQ(engine.createFromReader(&unusable), nullptr);
    EXPECT_EQ(engine.createFromReader(nullptr), nullptr);
}

// Has the shape of the entry point that WalkSplitter calls to get its factory, but makes the
// factory from the linked code instead of a loaded component. It returns 0 for success and -1 when
// no factory could be made.
int32_t ZAN_STDCALL LinkedSplitter(SplitterObject** factory) {
    *factory = splitter::CreateFactory();
    return *factory != nullptr ? 0 : -1;
}

TEST(ComponentReaders, SplitterReadsTheReaderAsTheFile) {
    for (const char* name : {"mpegstream/h264_tab.mts", "mpegstream/h264_sbs.m2ts"}) {
        SplitterAnswer fromFile, fromReader;
        const SplitterWalkResult byPath = WalkSplitter(&LinkedSplitter, MediaPath(name), true, &fromFile);
        MemoryReader reader(Media(name));
        const SplitterWalkResult byReader = WalkSplitter(&LinkedSplitter, reader.Get(), u"", true, &fromReader);
        // Demands a real answer from the path first. Without this, two walks that failed alike
        // would count as agreement.
        ASSERT_EQ(byPath, SplitterWalkResult::Answered) << name;
        EXPECT_EQ(byReader, byPath) << name;
        EXPECT_EQ(fromReader.arrangement, fromFile.arrangement) << name;
        EXPECT_EQ(fromReader.flag, fromFile.flag) << name;
        EXPECT_EQ(fromReader.value, fromFile.value) << name;
    }
    // Every factory and object made in the four walks must be gone by now, so a reference leaked
    // on either route shows here.
    EXPECT_EQ(splitter::LiveObjects(), 0u);
}

// The status of opening a clip and what the clip then told. Info and duration stay zero when no
// clip came back.
struct ClipAnswer {
    uint32_t status = 0;
    ZanStreamInfo info{};
    uint32_t durationMs = 0;
};

// A non-null reader selects OpenClip and the path is ignored; otherwise CreateClip gets the path.
// The clip is released before returning and only plain values leave, so the answer does not depend
// on the clip or the plug-in living on.
ClipAnswer ClipOf(platform::ImportPlugin& plugin, const ZanReader* reader, std::u16string_view path, uint32_t type) {
    ClipAnswer a;
    ImportClip* clip = nullptr;
    a.status = reader != nullptr ? plugin.OpenClip(reader, u"", type, &clip) : plugin.CreateClip(path, type, &clip);
    if (clip != nullptr) {
        clip->GetStreamInfo(0, &a.info);
        clip->GetDuration(&a.durationMs);
        clip->Release();
    }
    return a;
}

TEST(ComponentReaders, ImportPluginsReadTheReaderAsTheFile) {
    const OutputFolder folder;
    struct Case {
        const char* plugin;
        const char* file;
        uint32_t type;
    };
    // The type numbers are the media type codes of the files' extensions: 256 for png and jpg,
    // 1792 for jps, 524 for pptx.
    for (const Case& c : {Case{"PicIngest.dll", "picture/picture_64x48.png", 256},
                          Case{"PicIngest.dll", "picture/picture_320x200_exif.jpg", 256},
                          Case{"StereoIngest.dll", "picture/stereo_64x48_sbs.jps", 1792},
                          Case{"SlideIngest.dll", "slides/slides3_16x9.pptx", 524}}) {
        platform::ImportPlugin plugin;
        // A plug-in that is not built ends the whole test, so the cases listed after it are not
        // run either.
        if (!plugin.Load(Ascii(c.plugin))) GTEST_SKIP() << c.plugin << " not built";
        const ClipAnswer fromFile = ClipOf(plugin, nullptr, MediaPath(c.file), c.type);
        const std::u16string name = zantest::MediaFile(c.file).filename().u16string();
        MemoryReader reader(Media(c.file), name);
        const ClipAnswer fromReader = ClipOf(plugin, reader.Get(), u"", c.type);
        ASSERT_EQ(fromFile.status, ZAN_OK) << c.file;
        EXPECT_EQ(fromReader.status, fromFile.status) << c.file;
        // Compares the whole structure byte by byte, so a difference in any field counts, not just
        // in the ones named here.
        EXPECT_EQ(std::memcmp(&fromReader.info, &fromFile.info, sizeof fromFile.info), 0) << c.file;
        EXPECT_EQ(fromReader.durationMs, fromFile.durationMs) << c.file;
        // Guards against agreement on nothing: two zeroed answers would pass the comparison above.
        EXPECT_NE(fromReader.info.format.video.width, 0u) << c.file;
    }
}

// The test plug-in of the original contract reads any path it is given and
// has no reader entry: over a file it is given the path, over a host's
// reader it cannot serve and is noted as missing.
TEST(ComponentReaders, PluginWithoutReaderEntryIsGivenThePathOrMissed) {
    platform::OverrideModuleFolder((zantest::TestPluginsDir() / "fixed_slide_clip").u16string());
    const std::vector<uint8_t> deck = Media("slides/slides3_16x9.pptx");
    {
        FileSource file;
        ASSERT_NE(file.Open(MediaPath("slides/slides3_16x9.pptx")), 0u);
        SourceHandle handle(&file);
        PresentationParser parser(&handle, MediaPath("slides/slides3_16x9.pptx").c_str());
        EXPECT_EQ(parser.Load(), ZAN_OK);
        // The source and its handle are locals of this block, so the parser lets go of them before
        // it is destroyed.
        parser.DetachSource();
    }
    {
        MemoryReader reader(deck, u"deck.pptx");
        ReaderSource source(*reader.Get(), ReaderSource::Plan::Remote);
        SourceHandle handle(&source);
        // Must exist before Load, since it is there to note what the load finds missing.
        platform::MissingComponentWatch watch;
        PresentationParser parser(&handle, u"deck.pptx");
        EXPECT_EQ(parser.Load(), ZAN_E_FAIL);
        parser.DetachSource();
        // The plug-in is in the folder, as the block above has just used it. Missing here means
        // that it cannot serve a reader, and it is noted under its sub-folder name with a
        // backslash.
        EXPECT_EQ(watch.Missing(), std::vector<std::u16string>{u"AddOn_Ingest\\SlideIngest.dll"});
    }
    platform::OverrideModuleFolder(u"");
}

// An engine of the original contract (no reader entry) reads a file by its
// path, and over a host's reader is noted as missing.
TEST(ComponentReaders, EngineWithoutReaderEntryIsGivenThePathOrMissed) {
    mxpar::EngineFunctions engine = mxpar::LinkedEngineFunctions();
    // Clears the entry in this local copy of the table. Both parsers below get its address, so it
    // is declared outside their blocks and outlives them.
    engine.createFromReader = nullptr;
    const char* name = "mpegstream/h264_aac.ts";
    {
        FileSource file;
        ASSERT_NE(file.Open(MediaPath(name)), 0u);
        SourceHandle handle(&file);
        MpegStreamParser parser(&handle, MediaPath(name).c_str(), &engine);
        EXPECT_EQ(parser.Load(), ZAN_OK);
        parser.DetachSource();
    }
    {
        MemoryReader reader(Media(name), u"h264_aac.ts");
        ReaderSource source(*reader.Get(), ReaderSource::Plan::Remote);
        SourceHandle handle(&source);
        platform::MissingComponentWatch watch;
        MpegStreamParser parser(&handle, u"h264_aac.ts", &engine);
        EXPECT_EQ(parser.Load(), ZAN_E_FAIL);
        parser.DetachSource();
        // The engine is noted under its component file name, although here it is linked in and
        // handed over directly.
        EXPECT_EQ(watch.Missing(), std::vector<std::u16string>{u"AuxParse1.dll"});
    }
}

}  // namespace
}  // namespace zan
