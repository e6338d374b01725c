// ImageParser with the real import plug-ins (copied from the output folder
// into a folder of the test's own, beside its INI files): the stereo
// switches, the plug-in choice, the stereo layout from the per-view size
// and the Exif stereo tag; and the failures of a missing or misbehaving
// plug-in.
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <tuple>

#include "common/Harness.h"
#include "core/Detector.h"
#include "unit/picture/PictureFormatsBuilders.h"
#include "unit/picture/PictureTestSupport.h"
#include "io/FileSource.h"
#include "io/SourceHandle.h"
#include "parsers/picture/ImageParser.h"
#include "platform/ImportPlugin.h"
#include "platform/Platform.h"
#include "plugins/Ingest/ImportClip.h"
#include "platform/Text.h"

namespace zan {
namespace {

using zantest::Bytes;
namespace fs = std::filesystem;

const fs::path kMedia = zantest::MediaDir() / "picture";
const fs::path kOutput = fs::path(ZAN_OUTPUT_DIR);
// The misbehaving test plug-ins, each in a folder that stands in for the
// library's.
const fs::path kTestPlugins = fs::path(ZAN_TEST_PLUGINS_DIR);

// The library's folder for one test: the picture components, and the INI
// file when given.
class LibraryFolder : public zantest::LibraryFolder {
public:
    explicit LibraryFolder(std::string_view ini = "", bool components = true) {
        if (components) CopyFolder(zantest::OutputDir(), "AddOn_Ingest");
        if (!ini.empty()) WriteSwitches("ZanMediaInfo.ini", ini);
    }
};

using Loaded = zantest::Loaded<ImageParser>;

Loaded LoadPicture(const fs::path& p) { return zantest::LoadFile<ImageParser>(p); }

// The picture's size in its one stream record, 0 when there is none.
uint32_t RecordWidth(const Loaded& l) { return l.StreamCount() == 1 ? l.Stream(0).format.video.width : 0; }
uint32_t RecordHeight(const Loaded& l) { return l.StreamCount() == 1 ? l.Stream(0).format.video.height : 0; }

std::vector<uint8_t> Media(const char* name) { return zantest::ReadFile(kMedia / name); }
std::vector<uint8_t> BuiltMpo() { return zantest::MpoFromJpegs(Media("view_left.jpg"), Media("view_right.jpg"), false); }
std::vector<uint8_t> OverUnderJps() {
    return zantest::JpegFile(zantest::JpegSegment(0xE3, Bytes().Text("_JPSJPS_").BE16(4).BE32(0x00030001)), 1280, 1440);
}

struct SwitchCase {
    const char* name;
    const char* file;  // written under this name
    std::vector<uint8_t> (*bytes)();
    const char* ini;
    MediaTypeCode code;
    uint32_t width, height;
    uint32_t layout;  // 0: none set
    uint32_t viewWidth, viewHeight;
};
void PrintTo(const SwitchCase& c, std::ostream* os) { *os << c.name; }

class ImageSwitches : public ::testing::TestWithParam<SwitchCase> {};

TEST_P(ImageSwitches, CodeAndLayout) {
    const SwitchCase& c = GetParam();
    LibraryFolder folder(c.ini);
    const Loaded l = LoadPicture(folder.Put(c.file, c.bytes()));
    ASSERT_EQ(l.result, ZAN_OK);
    EXPECT_EQ(l->MediaType(), c.code);
    EXPECT_EQ(l.U32(KeyMediaType), c.code);
    EXPECT_EQ(RecordWidth(l), c.width);
    EXPECT_EQ(RecordHeight(l), c.height);
    EXPECT_EQ(l.U16(KeyWidth), c.width);
    EXPECT_EQ(l.U16(KeyHeight), c.height);
    EXPECT_EQ(l.U32(KeySeekable), 1u);
    if (c.layout == 0) {
        EXPECT_FALSE(l.U32(KeyStereoLayout));
        EXPECT_FALSE(l.U16(KeyViewWidth));
    } else {
        EXPECT_EQ(l.U32(KeyStereoLayout), c.layout);
        EXPECT_EQ(l.U16(KeyViewWidth), c.viewWidth);
        EXPECT_EQ(l.U16(KeyViewHeight), c.viewHeight);
    }
}

std::vector<uint8_t> Jps() { return Media("stereo_64x48_sbs.jps"); }
std::vector<uint8_t> ExifII() { return Media("stereo_exif_tag_ii.jpg"); }
std::vector<uint8_t> ExifMM() { return Media("stereo_exif_tag_mm.jpg"); }
std::vector<uint8_t> Png() { return Media("picture_64x48.png"); }
std::vector<uint8_t> HdJps() { return zantest::JpegFile(Bytes(), 1920, 1080); }

INSTANTIATE_TEST_SUITE_P(
    Ini, ImageSwitches,
    ::testing::Values(
        SwitchCase{"jps without INI", "a.jps", &Jps, "", 256, 64, 48, 0, 0, 0},
        SwitchCase{"jps Jps3D=1", "a.jps", &Jps, "Jps3D=1", 1792, 64, 48, 2, 32, 48},
        SwitchCase{"jps 1920x1080 Jps3D=1", "a.JPS", &HdJps, "Jps3D=1", 1792, 1920, 1080, 2, 960, 1080},
        SwitchCase{"jps over and under", "a.jps", &OverUnderJps, "Jps3D=1", 1792, 1280, 1440, 4, 1280, 720},
        SwitchCase{"jps Img3D=1", "a.jps", &Jps, "Img3D=1", 1792, 64, 48, 2, 32, 48},
        SwitchCase{"jps Img3D=1 Jps3D=0", "a.jps", &Jps, "Img3D=1\r\nJps3D=0", 256, 64, 48, 0, 0, 0},
        SwitchCase{"jps Img3D=0 Jps3D=1", "a.jps", &Jps, "Img3D=0\r\nJps3D=1", 256, 64, 48, 0, 0, 0},
        SwitchCase{"jps Img3D=2 Jps3D=1", "a.jps", &Jps, "Img3D=2\r\nJps3D=1", 256, 64, 48, 0, 0, 0},
        SwitchCase{"jps Mpo3D=1 only", "a.jps", &Jps, "Mpo3D=1", 256, 64, 48, 0, 0, 0},
        SwitchCase{"mpo Mpo3D=1", "a.mpo", &BuiltMpo, "Mpo3D=1", 1792, 32, 48, 5, 32, 48},
        SwitchCase{"mpo without INI", "a.mpo", &BuiltMpo, "", 256, 32, 48, 0, 0, 0},
        SwitchCase{"mpo Img3D=1 Mpo3D=0", "a.mpo", &BuiltMpo, "Img3D=1\r\nMpo3D=0", 256, 32, 48, 0, 0, 0},
        SwitchCase{"jpg Exif tag II Img3D=1", "a.jpg", &ExifII, "Img3D=1", 1792, 80, 60, 16, 80, 60},
        SwitchCase{"jpg Exif tag MM Img3D=1", "a.JPG", &ExifMM, "Img3D=1", 1792, 80, 60, 16, 80, 60},
        SwitchCase{"jpg Exif tag without INI", "a.jpg", &ExifII, "", 256, 80, 60, 0, 0, 0},
        SwitchCase{"jpg Exif tag Img3D=9999", "a.jpg", &ExifII, "Img3D=9999", 256, 80, 60, 0, 0, 0},
        SwitchCase{"jpeg name is not scanned", "a.jpeg", &ExifII, "Img3D=1", 256, 80, 60, 0, 0, 0},
        SwitchCase{"png Img3D=1", "a.png", &Png, "Img3D=1", 256, 64, 48, 0, 0, 0}));

TEST(ImageParser, StereoSwitchOnForAnyPictureWithImg3D) {
    LibraryFolder folder("Img3D=1");
    const Loaded l = LoadPicture(folder.Put("a.png", Png()));
    EXPECT_EQ(l->StereoEnabled(), 1u);
    EXPECT_EQ(l->MediaType(), 256u);
}

// The ini file beside the library wins over the 3D file when it exists.
TEST(ImageParser, Ini3DFileUsedWhenTheMainFileIsMissing) {
    LibraryFolder folder;
    const fs::path dir = folder.Put("a.jps", Jps()).parent_path();
    zantest::WriteText(dir / "ZanMediaInfo3D.ini", "[ZanMediaInfo]\r\nJps3D=1\r\n");
    EXPECT_EQ(LoadPicture(dir / "a.jps")->MediaType(), 1792u);
    zantest::WriteText(dir / "ZanMediaInfo.ini", "[ZanMediaInfo]\r\n");
    EXPECT_EQ(LoadPicture(dir / "a.jps")->MediaType(), 256u);
}

TEST(ImageParser, NoPluginFails) {
    LibraryFolder folder("Img3D=1", /*plugins*/ false);
    const Loaded l = LoadPicture(folder.Put("a.jpg", ExifII()));
    EXPECT_FALSE(l->HasPlugin());
    EXPECT_EQ(l.result, ZAN_E_FAIL);
    EXPECT_EQ(RecordWidth(l), 0u);
}

// A file the plug-in cannot read: its failure is the result, nothing set.
TEST(ImageParser, UnreadableFileFails) {
    LibraryFolder folder;
    Bytes junk;
    junk.Text("not a picture at all").Zeros(100);
    const Loaded l = LoadPicture(folder.Put("a.jpg", junk));
    EXPECT_TRUE(l->HasPlugin());
    EXPECT_LT(static_cast<int32_t>(l.result), 0);
    EXPECT_EQ(l.U32(KeyMediaType), 0u);
    EXPECT_FALSE(l.U16(KeyWidth));
}

// Without the stereo component the picture component reads a JPS or MPO
// file as the JPEG it is: the name's stereo code stays, but no layout or
// view size is claimed that no component found.
TEST(ImageParser, StereoNameWithoutTheStereoComponentClaimsNoLayout) {
    for (const auto& [name, bytes, width] : {std::tuple{"a.jps", Jps(), 64u}, std::tuple{"a.mpo", BuiltMpo(), 32u}}) {
        LibraryFolder folder("Jps3D=1\r\nMpo3D=1");
        for (const auto& entry : fs::directory_iterator(folder / "AddOn_Ingest")) {
            if (entry.path().stem() == "StereoIngest") fs::remove(entry.path());
        }
        const Loaded l = LoadPicture(folder.Put(name, bytes));
        ASSERT_EQ(l.result, ZAN_OK) << name;
        EXPECT_EQ(l.U32(KeyMediaType), 1792u) << name;
        EXPECT_EQ(RecordWidth(l), width) << name;
        EXPECT_EQ(RecordHeight(l), 48u) << name;
        EXPECT_FALSE(l.Has(KeyStereoLayout)) << name;
        EXPECT_FALSE(l.Has(KeyViewWidth)) << name;
        EXPECT_FALSE(l.Has(KeyViewHeight)) << name;
    }
}

// A stereo name whose stereo plug-in fails does not fall back to PicIngest:
// the stereo plug-in was loaded, and its failure is the result.
TEST(ImageParser, MpoWithoutIndexFailsInStereoMode) {
    LibraryFolder folder("Mpo3D=1");
    const Loaded l = LoadPicture(folder.Put("a.mpo", Media("view_left.jpg")));
    EXPECT_EQ(l.result, ZAN_E_FAIL);
}

// A plug-in that reports success without a clip is a failure, not a call
// through a null clip.
TEST(ImageParser, SuccessWithoutClipFails) {
    platform::OverrideModuleFolder((kTestPlugins / "null_clip").u16string());
    zantest::TempDir dir;
    const Loaded l = LoadPicture(dir.Write("a.png", Png()));
    platform::OverrideModuleFolder(u"");
    EXPECT_TRUE(l->HasPlugin());
    EXPECT_EQ(l.result, ZAN_E_FAIL);
    EXPECT_EQ(l.U32(KeyMediaType), 0u);
}

std::u16string ClipCodec(const ZanStreamInfo& info) {
    std::u16string name;
    for (size_t i = 0; i < std::size(info.codecName) && info.codecName[i] != 0; ++i) name.push_back(info.codecName[i]);
    return name;
}

// The plug-ins' export and clip slots, as the parser uses them.
TEST(ImportPlugins, ClipsOfBothPlugins) {
    LibraryFolder folder;
    platform::ImportPlugin pictures, stereo;
    ASSERT_TRUE(pictures.Load(u"PicIngest.dll"));
    ASSERT_TRUE(stereo.Load(u"StereoIngest.dll"));

    ImportClip* clip = nullptr;
    const fs::path png = folder.Put("a.png", Png());
    ASSERT_EQ(pictures.CreateClip(png.u16string(), 256, &clip), ZAN_OK);
    ASSERT_NE(clip, nullptr);
    ZanStreamInfo info{};
    ASSERT_EQ(clip->GetStreamInfo(0, &info), ZAN_OK);
    EXPECT_EQ(info.kind, ZAN_STREAM_VIDEO);
    EXPECT_EQ(ClipCodec(info), u"PNG");
    EXPECT_EQ(info.format.video.width, 64u);
    EXPECT_EQ(info.format.video.height, 48u);
    uint32_t ms = 5;
    EXPECT_EQ(clip->GetDuration(&ms), ZAN_OK);
    EXPECT_EQ(ms, 0u);
    EXPECT_EQ(clip->Release(), 0u);

    const fs::path jps = folder.Put("a.jps", OverUnderJps());
    ASSERT_EQ(stereo.CreateClip(jps.u16string(), 1792, &clip), ZAN_OK);
    uint32_t type = 0, size = 0;
    void* data = nullptr;
    ASSERT_EQ(clip->GetItem(ZAN_CLIP_VIEW_HEIGHT, &type, &data, &size), ZAN_OK);
    EXPECT_EQ(type, static_cast<uint32_t>(ZAN_ATTR_U16));
    EXPECT_EQ(*static_cast<uint16_t*>(data), 720);
    ASSERT_EQ(clip->GetItem(ZAN_CLIP_VIEW_COUNT, &type, &data, &size), ZAN_OK);
    EXPECT_EQ(*static_cast<uint16_t*>(data), 2);
    EXPECT_NE(clip->GetItem(403, &type, &data, &size), ZAN_OK);
    EXPECT_EQ(clip->Release(), 0u);

    // A file neither can read, and one that does not exist.
    const fs::path junk = folder.Put("b.jpg", Bytes().Text("no picture").Zeros(30));
    EXPECT_EQ(pictures.CreateClip(junk.u16string(), 256, &clip), ZAN_E_FAIL);
    EXPECT_EQ(clip, nullptr);
    EXPECT_EQ(stereo.CreateClip(junk.u16string(), 1792, &clip), ZAN_E_FAIL);
    EXPECT_EQ(pictures.CreateClip((folder.Put("c.png", Png()).parent_path() / "missing.png").u16string(), 256, &clip),
              ZAN_E_FAIL);
    EXPECT_EQ(clip, nullptr);
}

// ---- the facts of a photo --------------------------------------------------

Bytes PhoneExif(uint16_t orientation) {
    zantest::ExifBuilder b(false);
    b.Ifd0Text(0x010F, "TestMaker").Ifd0Text(0x0110, "Test Cam 1").Orientation(orientation);
    b.ExifText(0x9003, "2024:05:01 12:34:56").ExifText(0x9011, "+02:00");
    b.GpsText(1, "N").GpsDms(2, 48, 51, 2772).GpsText(3, "W").GpsDms(4, 2, 17, 4200);
    b.Gps(6, 5, 1, b.Rational(35, 1));
    return zantest::ExifSegment(b.Build());
}

// Through the picture component: the camera, when the picture was taken
// (ISO 8601 with the offset), where (ISO 6709), and the turn its
// orientation asks for with the size it then shows at.
TEST(ImageParser, ExifFactsOfAPhoto) {
    LibraryFolder folder;
    const Loaded l = LoadPicture(folder.Put("a.jpg", zantest::JpegFile(zantest::JfifSegment().Append(PhoneExif(6)), 640, 480)));
    ASSERT_EQ(l.result, ZAN_OK);
    EXPECT_EQ(l.U16(KeyWidth), 640u);
    EXPECT_EQ(l.Text(KeyMake), "TestMaker");
    EXPECT_EQ(l.Text(KeyModel), "Test Cam 1");
    EXPECT_EQ(l.Text(KeyDateOriginal), "2024-05-01T12:34:56+02:00");
    EXPECT_EQ(l.Text(KeyLocation), "+48.85770-002.29500+35.0/");
    EXPECT_EQ(l.U32(KeyOrientation), 6u);
    EXPECT_EQ(l.U32(ZAN_ITEM_KEY(KeyRotation, 0)), 90u);
    EXPECT_EQ(l.U32(ZAN_ITEM_KEY(KeyDisplayWidth, 0)), 480u);
    EXPECT_EQ(l.U32(ZAN_ITEM_KEY(KeyDisplayHeight, 0)), 640u);
    // The stored size stays in the stream record.
    EXPECT_EQ(RecordWidth(l), 640u);
}

struct OrientationCase {
    uint16_t orientation;
    std::optional<uint32_t> rotation;  // none for the mirrored ones
    uint32_t displayWidth, displayHeight;
};
void PrintTo(const OrientationCase& c, std::ostream* os) { *os << "orientation " << c.orientation; }

class ExifOrientation : public ::testing::TestWithParam<OrientationCase> {};

TEST_P(ExifOrientation, TurnAndShownSize) {
    const OrientationCase& c = GetParam();
    LibraryFolder folder;
    const Loaded l = LoadPicture(folder.Put("a.jpg", zantest::JpegFile(PhoneExif(c.orientation), 640, 480)));
    ASSERT_EQ(l.result, ZAN_OK);
    EXPECT_EQ(l.U32(KeyOrientation), c.orientation);
    EXPECT_EQ(l.U32(ZAN_ITEM_KEY(KeyRotation, 0)), c.rotation);
    EXPECT_EQ(l.U32(ZAN_ITEM_KEY(KeyDisplayWidth, 0)), c.displayWidth);
    EXPECT_EQ(l.U32(ZAN_ITEM_KEY(KeyDisplayHeight, 0)), c.displayHeight);
}

INSTANTIATE_TEST_SUITE_P(
    AllEight, ExifOrientation,
    ::testing::Values(OrientationCase{1, 0u, 640, 480}, OrientationCase{2, std::nullopt, 640, 480},
                      OrientationCase{3, 180u, 640, 480}, OrientationCase{4, std::nullopt, 640, 480},
                      OrientationCase{5, std::nullopt, 480, 640}, OrientationCase{6, 90u, 480, 640},
                      OrientationCase{7, std::nullopt, 480, 640}, OrientationCase{8, 270u, 480, 640}));

// A picture without Exif data claims none of these facts; one whose date
// is not in the Exif form keeps the rest.
TEST(ImageParser, NoExifNoFacts) {
    LibraryFolder folder;
    const Loaded plain = LoadPicture(folder.Put("a.png", Png()));
    ASSERT_EQ(plain.result, ZAN_OK);
    for (uint32_t key : {KeyMake, KeyModel, KeyDateOriginal, KeyLocation, KeyOrientation, ZAN_ITEM_KEY(KeyRotation, 0),
                         ZAN_ITEM_KEY(KeyDisplayWidth, 0), KeyImageCount, KeyHasAlpha, KeyAnimated}) {
        EXPECT_FALSE(plain.Has(key)) << key;
    }
    zantest::ExifBuilder b(true);
    b.Ifd0Text(0x010F, "TestMaker").ExifText(0x9003, "2024-05-01 12:34");
    const Loaded odd = LoadPicture(folder.Put("b.jpg", zantest::JpegFile(zantest::ExifSegment(b.Build()), 8, 8)));
    EXPECT_EQ(odd.Text(KeyMake), "TestMaker");
    EXPECT_FALSE(odd.Has(KeyDateOriginal));
}

// HEIF turns by its irot property, not by the Exif orientation it may
// carry too; a mirror (imir) leaves the rotation unsaid.
TEST(ImageParser, HeifTurnsByItsTransform) {
    LibraryFolder folder;
    for (const bool mirrored : {false, true}) {
        zantest::HeifBuilder b;
        b.Item(1, "hvc1").Primary(1);
        std::vector<uint16_t> props = {b.Property(zantest::HeifBuilder::Ispe(4032, 3024)),
                                       b.Property(zantest::HeifBuilder::Irot(3))};
        if (mirrored) props.push_back(b.Property(zantest::HeifBuilder::Imir(1)));
        b.Associate(1, props).Data(1, Bytes().Zeros(8));
        const Loaded l = LoadPicture(folder.Put(mirrored ? "m.heic" : "a.heic", b.Build()));
        ASSERT_EQ(l.result, ZAN_OK);
        EXPECT_EQ(RecordWidth(l), 4032u);
        EXPECT_EQ(l.U32(ZAN_ITEM_KEY(KeyRotation, 0)), mirrored ? std::nullopt : std::optional<uint32_t>(90u));
        EXPECT_EQ(l.U32(ZAN_ITEM_KEY(KeyDisplayWidth, 0)), 3024u);
        EXPECT_EQ(l.U32(ZAN_ITEM_KEY(KeyDisplayHeight, 0)), 4032u);
        EXPECT_EQ(l.U32(KeyImageCount), 1u);
    }
}

MediaTypeCode Detect(const fs::path& p) {
    FileSource file;
    EXPECT_TRUE(file.Open(p.u16string()));
    SourceHandle handle(&file);
    return DetectByLoading<ImageParser>(handle, p.u16string().c_str());
}

TEST(ImageDetector, CodeOfTheLoadedParser) {
    LibraryFolder folder("Jps3D=1");
    EXPECT_EQ(Detect(folder.Put("a.png", Png())), 256u);
    EXPECT_EQ(Detect(folder.Put("b.jps", Jps())), 1792u);
    EXPECT_EQ(Detect(folder.Put("c.jpg", Bytes().Text("random text").Zeros(64))), 0u);
}

}  // namespace
}  // namespace zan
