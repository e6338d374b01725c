// The slide import plug-in: its readers of zip packages and binary
// presentations, and the real plug-in through the binding (clip slots,
// failures); decks written here with libzip and the compound-file builder,
// and decks converted with LibreOffice.
#if defined(ZAN_HAVE_SLIDE_INGEST)

#include <gtest/gtest.h>
#include <zlib.h>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <random>
#include <string>

#include "unit/slides/SlideTestSupport.h"
#include "io/FileSource.h"
#include "io/SourceHandle.h"
#include "platform/ImportPlugin.h"
#include "platform/Platform.h"
#include "plugins/Ingest/ImportClip.h"
#include "plugins/SlideIngest/PresentationPackage.h"
#include "plugins/SlideIngest/SlideDeck.h"

namespace zan {
namespace {

using zantest::Bytes;
namespace fs = std::filesystem;

const fs::path kMedia = zantest::MediaDir() / "slides";
const fs::path kOutput = fs::path(ZAN_OUTPUT_DIR);

struct Clip {
    uint32_t status = 0;
    bool hasClip = false;
    ZanStreamInfo info{};
    uint32_t durationMs = 0;
    uint32_t slot12 = 0xFFFFFFFFu, slot13 = 0xFFFFFFFFu;

    uint32_t Width() const { return info.format.video.width; }
    uint32_t Height() const { return info.format.video.height; }
    std::u16string Codec() const {
        std::u16string name;
        for (size_t i = 0; i < std::size(info.codecName) && info.codecName[i] != 0; ++i) name.push_back(info.codecName[i]);
        return name;
    }
};

// Opens a file as a clip through the real plug-in in the output folder.
Clip OpenClip(const fs::path& file) {
    platform::OverrideModuleFolder(kOutput.u16string());
    Clip c;
    {
        platform::ImportPlugin plugin;
        EXPECT_TRUE(plugin.Load(u"SlideIngest.dll"));
        ImportClip* clip = nullptr;
        c.status = plugin.CreateClip(file.u16string(), 524, &clip);
        if (clip != nullptr) {
            c.hasClip = true;
            c.slot12 = clip->Control12(1);
            clip->GetStreamInfo(0, &c.info);
            clip->GetDuration(&c.durationMs);
            c.slot13 = clip->Control13(1);
            clip->Release();
        }
    }
    platform::OverrideModuleFolder(u"");
    return c;
}

struct Described {
    bool ok = false;
    ingest::SlideDeck deck;
    uint64_t systemReads = 0;
};

// The reader itself over a file, with the system reads it cost.
Described Describe(const fs::path& file) {
    FileSource source;
    EXPECT_TRUE(source.Open(file.u16string()));
    SourceHandle handle(&source);
    Described d;
    d.ok = ingest::ReadSlideDeck(ByteView(handle), &d.deck);
    d.systemReads = source.SystemReads();
    return d;
}

// A gzip-compressed test file, inflated into dir.
fs::path Gunzip(const fs::path& gz, const zantest::TempDir& dir) {
    std::vector<uint8_t> out;
    gzFile in = gzopen(gz.string().c_str(), "rb");
    EXPECT_NE(in, nullptr) << gz;
    if (in == nullptr) return {};
    uint8_t buffer[65536];
    int n = 0;
    while ((n = gzread(in, buffer, sizeof buffer)) > 0) out.insert(out.end(), buffer, buffer + n);
    gzclose(in);
    return dir.Write(gz.stem().string(), out);
}

// Slide sizes in EMU and master units, converted at 96 dots per inch.
struct PackageCase {
    const char* extension;
    uint64_t cx, cy;
    uint32_t slides;
    uint32_t width, height;
};

class SlidePackages : public ::testing::TestWithParam<PackageCase> {};

TEST_P(SlidePackages, ClipHasTheSlideSizeAndFiveSecondsPerSlide) {
    const PackageCase& c = GetParam();
    zantest::TempDir dir;
    const fs::path file = dir.path() / (std::string("deck.") + c.extension);
    ASSERT_TRUE(zantest::PresentationPackage(zantest::PresentationXml(c.cx, c.cy, c.slides)).Write(file));
    const Clip clip = OpenClip(file);
    EXPECT_EQ(clip.status, ZAN_OK);
    ASSERT_TRUE(clip.hasClip);
    EXPECT_EQ(clip.info.kind, ZAN_STREAM_VIDEO);
    EXPECT_EQ(clip.Codec(), u"Uncompressed RGB");
    EXPECT_EQ(clip.Width(), c.width);
    EXPECT_EQ(clip.Height(), c.height);
    EXPECT_EQ(clip.durationMs, c.slides * 5000u);
    EXPECT_EQ(clip.slot12, ZAN_OK);
    EXPECT_EQ(clip.slot13, ZAN_OK);
}

INSTANTIATE_TEST_SUITE_P(Sizes, SlidePackages,
                         ::testing::Values(PackageCase{"pptx", 9144000, 6858000, 3, 960, 720},
                                           PackageCase{"pptm", 12192000, 6858000, 1, 1280, 720},
                                           PackageCase{"ppsx", 9144000, 5143500, 12, 960, 540},
                                           PackageCase{"ppsm", 6858000, 9144000, 2, 720, 960},
                                           PackageCase{"potx", 10080625, 5670550, 0, 1058, 595}));

struct BinaryCase {
    const char* extension;
    int32_t x, y;
    uint32_t slides;
    uint32_t width, height;
};

class SlideBinaries : public ::testing::TestWithParam<BinaryCase> {};

TEST_P(SlideBinaries, ClipHasTheSlideSizeAndFiveSecondsPerSlide) {
    const BinaryCase& c = GetParam();
    zantest::TempDir dir;
    const fs::path file = dir.Write(std::string("deck.") + c.extension,
                                    zantest::BinaryPresentation(zantest::PowerPointDocument(c.x, c.y, c.slides)));
    const Clip clip = OpenClip(file);
    EXPECT_EQ(clip.status, ZAN_OK);
    ASSERT_TRUE(clip.hasClip);
    EXPECT_EQ(clip.info.kind, ZAN_STREAM_VIDEO);
    EXPECT_EQ(clip.Width(), c.width);
    EXPECT_EQ(clip.Height(), c.height);
    EXPECT_EQ(clip.durationMs, c.slides * 5000u);
    EXPECT_EQ(clip.slot12, ZAN_OK);
    EXPECT_EQ(clip.slot13, ZAN_OK);
}

INSTANTIATE_TEST_SUITE_P(Sizes, SlideBinaries,
                         ::testing::Values(BinaryCase{"ppt", 5760, 4320, 3, 960, 720},
                                           BinaryCase{"pps", 7680, 4320, 1, 1280, 720},
                                           BinaryCase{"pot", 6350, 3573, 0, 1058, 596}));

// Decks converted with LibreOffice (see tests/media/README.md): the sizes
// and counts their presentation.xml states (cx 10080625, cy 5670550).
TEST(SlideIngest, RealDecksFromLibreOffice) {
    zantest::TempDir dir;
    const struct {
        fs::path file;
        uint32_t slides;
    } cases[] = {{kMedia / "slides3_16x9.pptx", 3},
                 {kMedia / "slides1_16x9.pptx", 1},
                 {Gunzip(kMedia / "slides3_16x9.ppt.gz", dir), 3},
                 {Gunzip(kMedia / "slides1_16x9.ppt.gz", dir), 1}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.file.string());
        const Clip clip = OpenClip(c.file);
        EXPECT_EQ(clip.status, ZAN_OK);
        EXPECT_EQ(clip.Width(), 1058u);
        EXPECT_EQ(clip.Height(), 595u);
        EXPECT_EQ(clip.durationMs, c.slides * 5000u);
        const Described d = Describe(c.file);
        EXPECT_EQ(d.deck.slides, c.slides);
        // The compound-file reader keeps the FAT and reads runs of sectors
        // whole; the window near the end of the file holds the directory.
        EXPECT_LE(d.systemReads, 8u);
    }
}

TEST(SlideIngest, PresentationXmlUnderAnyPrefix) {
    const std::string xml = zantest::PresentationXml(9144000, 6858000, 4, "pml");
    ingest::SlideDeck deck;
    ASSERT_TRUE(ingest::ParsePresentationXml(xml.data(), xml.size(), &deck));
    EXPECT_EQ(deck.width, 960u);
    EXPECT_EQ(deck.height, 720u);
    EXPECT_EQ(deck.slides, 4u);
}

// Compound-file fixtures with a damaged FAT: the FAT entry of the
// presentation stream's second sector is replaced.
Bytes WithFatEntry(Bytes file, uint32_t sector, uint32_t value) {
    const size_t at = 512 + size_t{sector} * 4;
    for (int i = 0; i < 4; ++i) file[at + i] = static_cast<uint8_t>(value >> (8 * i));
    return file;
}

// The first sector of the presentation stream (a large one, in a fixture
// whose directory follows its FAT sectors).
uint32_t PresentationStart(Bytes file) {
    for (size_t entry = 1024; entry + 128 <= file.size(); entry += 128) {
        if (file[entry] == 'P' && file[entry + 2] == 'o' && file[entry + 66] == 2) {
            return static_cast<uint32_t>(file[entry + 116] | file[entry + 117] << 8 | file[entry + 118] << 16 |
                                         file[entry + 119] << 24);
        }
    }
    ADD_FAILURE() << "no presentation stream";
    return 0;
}

Bytes RandomBytes(size_t n) {
    std::mt19937 gen(19);
    Bytes bytes;
    for (size_t i = 0; i < n; ++i) bytes.U8(static_cast<uint8_t>(gen()));
    return bytes;
}

// Files the plug-in cannot read: zanImport_CreateClip fails, no clip.
TEST(SlideIngest, UnreadableFilesFail) {
    zantest::TempDir dir;
    const fs::path scratch = dir.path() / "scratch.zip";
    auto zipped = [&](const zantest::ZipWriter& zip) {
        EXPECT_TRUE(zip.Write(scratch));
        return zantest::ReadFile(scratch);
    };
    const std::vector<uint8_t> good = zipped(zantest::PresentationPackage(zantest::PresentationXml(9144000, 6858000, 2)));
    // The end of the central directory record is the last 22 bytes; cut
    // inside the directory entries before it.
    const std::vector<uint8_t> cutInDirectory(good.begin(), good.end() - 40);
    const Bytes bigDocument = zantest::BinaryPresentation(zantest::PowerPointDocument(5760, 4320, 400));
    const uint32_t start = PresentationStart(bigDocument);
    const struct {
        const char* name;
        std::vector<uint8_t> bytes;
    } cases[] = {
        {"random.pptx", RandomBytes(5000)},
        {"empty.pptx", {}},
        {"document.pptx", zipped(zantest::ZipWriter().Part("word/document.xml", "<w:document/>"))},
        {"cut_in_directory.pptx", cutInDirectory},
        {"no_slide_size.pptx",
         zipped(zantest::PresentationPackage("<p:presentation xmlns:p=\"x\"><p:sldIdLst/></p:presentation>"))},
        {"not_xml.pptx", zipped(zantest::PresentationPackage("<p:presentation><p:sldSz cx=\"1\""))},
        {"encrypted_part.pptx",
         zipped(zantest::PresentationPackage(zantest::PresentationXml(9144000, 6858000, 2)).Password("secret"))},
        // Encrypted packages are compound files holding the encrypted zip.
        {"encrypted_package.pptx", zantest::CompoundFileBuilder()
                                       .Stream(u"", u"EncryptionInfo", Bytes().LE16(4).LE16(4).LE32(0x40).Zeros(64))
                                       .Stream(u"", u"EncryptedPackage", Bytes().LE64(5000).Append(RandomBytes(5000)))
                                       .Build()},
        {"document.ppt", zantest::CompoundFileBuilder().Stream(u"", u"WordDocument", Bytes().Zeros(600)).Build()},
        {"encrypted.ppt", zantest::CompoundFileBuilder()
                              .Stream(u"", u"PowerPoint Document", zantest::PowerPointDocument(5760, 4320, 2))
                              .Stream(u"", u"EncryptedSummary", Bytes().Zeros(200))
                              .Build()},
        {"no_document_container.ppt",
         zantest::BinaryPresentation(zantest::PptRecord(0, 0, 4086, Bytes().Zeros(100)))},
        {"chain_loops.ppt", WithFatEntry(bigDocument, start + 1, start)},
        {"fat_outside_file.ppt", WithFatEntry(bigDocument, start + 1, 0x00FFFFF0u)},
        {"cut_document.ppt", std::vector<uint8_t>(bigDocument.vec().begin(), bigDocument.vec().begin() + 4096)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const Clip clip = OpenClip(dir.Write(c.name, c.bytes));
        EXPECT_EQ(clip.status, ZAN_E_FAIL);
        EXPECT_FALSE(clip.hasClip);
    }
}

// A presentation part that inflates past the cap is refused after reading
// the cap; a huge part beside it is never inflated.
TEST(SlideIngest, ZipBombsAreNotInflated) {
    zantest::TempDir dir;
    std::string padded = zantest::PresentationXml(9144000, 6858000, 2);
    padded.insert(padded.find("<p:sldSz"), std::string(ingest::kMaxPresentationXml, ' '));
    const fs::path bomb = dir.path() / "bomb.pptx";
    ASSERT_TRUE(zantest::PresentationPackage(padded).Write(bomb));
    EXPECT_LT(fs::file_size(bomb), 100000u);
    const Described refused = Describe(bomb);
    EXPECT_FALSE(refused.ok);
    EXPECT_LE(refused.systemReads, 8u);

    const fs::path beside = dir.path() / "beside.pptx";
    ASSERT_TRUE(zantest::PresentationPackage(zantest::PresentationXml(9144000, 6858000, 2))
                    .Part("ppt/media/huge.bin", std::string(size_t{64} << 20, '\0'))
                    .Write(beside));
    const Described described = Describe(beside);
    EXPECT_TRUE(described.ok);
    EXPECT_EQ(described.deck.slides, 2u);
    EXPECT_LE(described.systemReads, 8u);
}

TEST(SlideIngest, TenThousandSlides) {
    zantest::TempDir dir;
    const fs::path package = dir.path() / "many.pptx";
    ASSERT_TRUE(zantest::PresentationPackage(zantest::PresentationXml(9144000, 6858000, 10000)).Write(package));
    const fs::path binary =
        dir.Write("many.ppt", zantest::BinaryPresentation(zantest::PowerPointDocument(5760, 4320, 10000)));
    // The slide list of the binary deck is 280 KB in sectors that follow one
    // another (read in one piece, the FAT kept); the package's
    // presentation.xml inflates to 440 KB from a few reads.
    for (const auto& [file, maxReads] : {std::pair{package, 8u}, std::pair{binary, 8u}}) {
        SCOPED_TRACE(file.string());
        const Described d = Describe(file);
        ASSERT_TRUE(d.ok);
        EXPECT_EQ(d.deck.slides, 10000u);
        EXPECT_EQ(ingest::DeckDurationMs(d.deck), 50000000u);
        EXPECT_LE(d.systemReads, maxReads);
        std::printf("%s: %llu system reads\n", file.filename().string().c_str(),
                    static_cast<unsigned long long>(d.systemReads));
        const Clip clip = OpenClip(file);
        EXPECT_EQ(clip.durationMs, 50000000u);
    }
}

// A 4 GiB binary deck (sparse: the document at its start, nothing after)
// costs what a small one does.
TEST(SlideIngest, FourGigabyteDeckReadsItsStart) {
    zantest::TempDir dir;
    const fs::path file = dir.WriteSparse(
        "large.ppt", zantest::BinaryPresentation(zantest::PowerPointDocument(5760, 4320, 200)), uint64_t{4} << 30);
    if (file.empty()) GTEST_SKIP() << "no sparse files here";
    const Described d = Describe(file);
    ASSERT_TRUE(d.ok);
    EXPECT_EQ(d.deck.slides, 200u);
    std::printf("4 GiB deck: %llu system reads\n", static_cast<unsigned long long>(d.systemReads));
    EXPECT_LE(d.systemReads, 8u);
}

TEST(SlideIngest, DurationSaturates) {
    ingest::SlideDeck deck;
    deck.slides = 1000000;
    EXPECT_EQ(ingest::DeckDurationMs(deck), 0xFFFFFFFFu);
}

}  // namespace
}  // namespace zan

#endif
