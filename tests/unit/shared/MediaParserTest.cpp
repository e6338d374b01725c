// The parser base: INI paths and switches, PathExists, stream records.
#include <gtest/gtest.h>

#include <ostream>

#include <cstring>
#include <filesystem>
#include <optional>

#include "common/TestSupport.h"
#include "core/StreamRecords.h"
#include "io/MemorySource.h"
#include "parsers/audio/WavParser.h"
#include "platform/Ini.h"
#include "platform/Platform.h"
#include "platform/Text.h"
#include "unit/shared/TestParser.h"

namespace zan {
namespace {

using zantest::TempDir;
using zantest::TestParser;
using zantest::U16;

// Points the library's folder at a temporary folder for one test.
class ModuleFolderOverride {
public:
    // The folder is set outside any object, so it would stay in force for later tests. The
    // destructor resets it even when an ASSERT leaves the test early. Each user declares it after
    // its TempDir, so the reset comes before the folder object goes.
    explicit ModuleFolderOverride(const std::filesystem::path& folder) { platform::OverrideModuleFolder(U16(folder)); }
    ~ModuleFolderOverride() { platform::OverrideModuleFolder(u""); }
};

TEST(IniPaths, BesideTheLibrary) {
    TempDir dir;
    ModuleFolderOverride folder(dir.path());
    TestParser p;
#if defined(_WIN32)
    const std::u16string base = U16(dir.path()) + u"\\";
#else
    const std::u16string base = U16(dir.path()) + u"/";
#endif
    EXPECT_EQ(p.Ini3DPath(), base + u"ZanMediaInfo3D.ini");
    EXPECT_EQ(p.IniPath(), base + u"ZanMediaInfo.ini");
    EXPECT_EQ(p.StereoEnabled(), 0u);
}

// No override here: the folder the platform finds by itself must give a full path, whatever the
// current folder is.
TEST(IniPaths, DefaultFolderIsAbsolute) {
    TestParser p;
    ASSERT_FALSE(p.IniPath().empty());
    EXPECT_TRUE(platform::PathHasDrive(p.IniPath()));
    EXPECT_TRUE(p.IniPath().ends_with(u"ZanMediaInfo.ini"));
}

struct SwitchCase {
    const char* name;
    // No value means that the file is not created, which is a different case from a file that
    // lacks the key.
    std::optional<std::string> ini3D;  // content of ZanMediaInfo3D.ini, none when absent
    std::optional<std::string> ini;    // content of ZanMediaInfo.ini
    uint32_t stereo;
};

// GoogleTest prints a parameter through this function; without it a failure would list the raw
// bytes of the struct.
void PrintTo(const SwitchCase& c, std::ostream* os) { *os << c.name; }

class StereoSwitch : public ::testing::TestWithParam<SwitchCase> {};

TEST_P(StereoSwitch, EitherFileMaySwitchItOn) {
    const SwitchCase& c = GetParam();
    TempDir dir;
    if (c.ini3D) zantest::WriteText(dir / "ZanMediaInfo3D.ini", *c.ini3D);
    if (c.ini) zantest::WriteText(dir / "ZanMediaInfo.ini", *c.ini);
    ModuleFolderOverride folder(dir.path());
    TestParser p;
    EXPECT_EQ(p.StereoEnabled(), 0u) << "off until the class reads its switch";
    p.ReadStereoSwitch(u"Avi3D");
    EXPECT_EQ(p.StereoEnabled(), c.stereo) << c.name;
}

// The switch is on when either file holds the integer 1 for the key, so a 0 in one file does not
// cancel a 1 in the other. Any other number counts as off: 2 in both files gives 0. Text after the
// digits is ignored, so "1 ; on" still switches it on, while a line that starts with a semicolon
// is skipped.
INSTANTIATE_TEST_SUITE_P(
    Files, StereoSwitch,
    ::testing::Values(
        SwitchCase{"no files", std::nullopt, std::nullopt, 0},
        SwitchCase{"main only", std::nullopt, "[ZanMediaInfo]\nAvi3D=1\n", 1},
        SwitchCase{"3D off, main on", "[ZanMediaInfo]\nAvi3D=0\n", "[ZanMediaInfo]\nAvi3D=1\n", 1},
        SwitchCase{"3D on, main off", "[ZanMediaInfo]\nAvi3D=1\n", "[ZanMediaInfo]\nAvi3D=0\n", 1},
        SwitchCase{"3D only", "[ZanMediaInfo]\r\nAvi3D = 1\r\n", std::nullopt, 1},
        SwitchCase{"both off", "[ZanMediaInfo]\nAvi3D=0\n", "[ZanMediaInfo]\nAvi3D=0\n", 0},
        SwitchCase{"2 is not 1", "[ZanMediaInfo]\nAvi3D=2\n", "[ZanMediaInfo]\nAvi3D=2\n", 0},
        SwitchCase{"another key", std::nullopt, "[ZanMediaInfo]\nMp43D=1\n", 0},
        SwitchCase{"another section", std::nullopt, "[Other]\nAvi3D=1\n[ZanMediaInfo]\nMp43D=1\n", 0},
        SwitchCase{"names ignore case", std::nullopt, "[zanmediainfo]\navi3d=1\n", 1},
        SwitchCase{"comment line", std::nullopt, "[ZanMediaInfo]\n;Avi3D=1\n", 0},
        SwitchCase{"empty value", std::nullopt, "[ZanMediaInfo]\nAvi3D=\n", 0},
        SwitchCase{"digits then text", std::nullopt, "[ZanMediaInfo]\nAvi3D=1 ; on\n", 1}));

TEST(StereoSwitchFiles, FolderNamedLikeTheIniIsNoFile) {
    TempDir dir;
    // A folder takes the file's name. It must count as no file, which leaves the stereo switch off
    // and gives the image switch its default.
    std::filesystem::create_directories(dir / "ZanMediaInfo.ini");
    ModuleFolderOverride folder(dir.path());
    TestParser p;
    p.ReadStereoSwitch(u"Avi3D");
    EXPECT_EQ(p.StereoEnabled(), 0u);
    EXPECT_EQ(p.ReadImageSwitch(u"Img3D", 9999), 9999u);
}

struct ImageSwitchCase {
    const char* name;
    std::optional<std::string> ini3D;
    std::optional<std::string> ini;
    // The tests pass 9999 as the default, so 9999 here means that no setting was found.
    uint32_t value;
};

void PrintTo(const ImageSwitchCase& c, std::ostream* os) { *os << c.name; }

class ImageSwitch : public ::testing::TestWithParam<ImageSwitchCase> {};

// Read from the main file when it exists, else from the 3D file.
TEST_P(ImageSwitch, MainFileWinsWhenPresent) {
    const ImageSwitchCase& c = GetParam();
    TempDir dir;
    if (c.ini3D) zantest::WriteText(dir / "ZanMediaInfo3D.ini", *c.ini3D);
    if (c.ini) zantest::WriteText(dir / "ZanMediaInfo.ini", *c.ini);
    ModuleFolderOverride folder(dir.path());
    TestParser p;
    EXPECT_EQ(p.ReadImageSwitch(u"Img3D", 9999), c.value) << c.name;
}

// Unlike the stereo switch, only one file is asked. When the main file exists without the key, the
// 1 in the 3D file is not consulted and the default 9999 comes back. An empty value also gives the
// default, but the text "on" is parsed as an integer and gives 0.
INSTANTIATE_TEST_SUITE_P(
    Files, ImageSwitch,
    ::testing::Values(ImageSwitchCase{"none", std::nullopt, std::nullopt, 9999},
                      ImageSwitchCase{"3D only", "[ZanMediaInfo]\nImg3D=2\n", std::nullopt, 2},
                      ImageSwitchCase{"main only", std::nullopt, "[ZanMediaInfo]\nImg3D=0\n", 0},
                      ImageSwitchCase{"main without the key", "[ZanMediaInfo]\nImg3D=1\n", "[ZanMediaInfo]\n", 9999},
                      ImageSwitchCase{"key without a value", std::nullopt, "[ZanMediaInfo]\nImg3D=\n", 9999},
                      ImageSwitchCase{"text value", std::nullopt, "[ZanMediaInfo]\nImg3D=on\n", 0},
                      ImageSwitchCase{"both", "[ZanMediaInfo]\nImg3D=1\n", "[ZanMediaInfo]\nImg3D=3\n", 3}));

struct IntCase {
    const char16_t* text;
    uint32_t value;
};

// Reading stops at the first character that is no digit, so "12abc" is 12 and text without digits
// is 0. A minus sign wraps in 32 bits, which makes -1 0xFFFFFFFF, and a 0x prefix switches to
// hexadecimal.
TEST(IniParse, IntegerRule) {
    for (const IntCase& c : {IntCase{u"1", 1}, IntCase{u"  ", 0}, IntCase{u"12abc", 12}, IntCase{u"-1", 0xFFFFFFFFu},
                             IntCase{u"+7", 7}, IntCase{u"0x1F", 31}, IntCase{u"abc", 0}, IntCase{u"", 0}}) {
        EXPECT_EQ(platform::IniParseInt(c.text), c.value) << Utf16ToUtf8(c.text);
    }
}

TEST(IniParse, LookupQuotesAndBlanks) {
    // The same key stands in both sections, so a lookup that ignored the section would return the
    // wrong value. Section and key names are matched without regard to case, and the quotes and
    // outer blanks are removed.
    const std::u16string text = u"[A]\nk = \"quoted value\" \n[B]\nk=other\n";
    EXPECT_EQ(platform::IniLookup(text, u"a", u"K"), std::u16string(u"quoted value"));
    EXPECT_EQ(platform::IniLookup(text, u"B", u"k"), std::u16string(u"other"));
    EXPECT_FALSE(platform::IniLookup(text, u"C", u"k").has_value());
    EXPECT_FALSE(platform::IniLookup(u"k=1\n", u"A", u"k").has_value()) << "a key outside any section";
}

// ---- PathExists ---------------------------------------------------------

using zantest::WorkingFolder;

TEST(PathExists, RelativePathsDoNotCount) {
    TempDir dir;
    const auto file = dir.Write("here.jpg", {1});
    // The file does exist in the current folder, so the relative names fail because they are
    // relative and not because nothing is there.
    WorkingFolder cwd(dir.path());
    // Starts as true, so the false checked at the end must have been written by the call.
    bool isFolder = true;
    EXPECT_FALSE(platform::PathExists(u"here.jpg", &isFolder));
    EXPECT_FALSE(platform::PathExists(u"./here.jpg", nullptr));
    EXPECT_TRUE(platform::PathExists(U16(file), &isFolder));
    EXPECT_FALSE(isFolder);
}

TEST(PathExists, FilesFoldersAndMissing) {
    TempDir dir;
    bool isFolder = false;
    EXPECT_TRUE(platform::PathExists(U16(dir.path()), &isFolder));
    EXPECT_TRUE(isFolder);
    // The folder flag is optional; a null pointer only asks whether the path exists.
    EXPECT_TRUE(platform::PathExists(U16(dir.path()), nullptr));
    EXPECT_FALSE(platform::PathExists(U16(dir / "missing"), &isFolder));
    EXPECT_FALSE(platform::PathExists(u"", &isFolder));
    // A UNC path carries its own "drive"; this one names no reachable share.
    EXPECT_TRUE(platform::PathHasDrive(u"\\\\server\\share\\x.jpg"));
    EXPECT_FALSE(platform::PathExists(u"\\\\no-such-server\\share\\x.jpg", nullptr));
    EXPECT_TRUE(platform::PathHasDrive(u"C:\\x.jpg"));
    EXPECT_FALSE(platform::PathHasDrive(u"x.jpg"));
}

// ---- stream records -----------------------------------------------------

TEST(StreamRecords, ZeroFilledAndNameCutToFit) {
    StreamRecord r(StreamVideo);
    const uint8_t* info = reinterpret_cast<const uint8_t*>(&r.info);
    // The first four bytes hold the kind, which is 1 here; every byte after them, padding
    // included, must be zero because the record is handed to the host whole.
    for (size_t i = 4; i < sizeof r.info; ++i) ASSERT_EQ(info[i], 0) << i;
    EXPECT_EQ(r.info.kind, 1u);
    EXPECT_EQ(r.format.kind, 1u);
    r.SetCodecName(std::u16string(100, u'x'));
    EXPECT_EQ(r.info.codecName[64], u'x');
    EXPECT_EQ(r.info.codecName[65], 0u) << "65 characters and the terminator";
    r.SetCodecName(u"DV");
    EXPECT_EQ(r.info.codecName[2], 0u);
    EXPECT_EQ(r.info.codecName[64], 0u) << "a shorter name clears the old tail";
}

// The record the host receives has zeros in every byte the parser did not set.
TEST(StreamRecords, WavRecordCopiedToTheHost) {
    MemorySource memory(zantest::WavHeader(1764036).vec());
    SourceHandle handle(&memory);
    // On the stack and never given a reference, so nothing may release it; it also has to go
    // before the handle and the memory it reads from.
    WavParser parser(&handle);
    ASSERT_EQ(static_cast<IMediaInfo&>(parser).Load(), ZAN_OK);

    ZanStreamInfo info;
    // A fill other than zero exposes any byte that the copy leaves unwritten.
    std::memset(&info, 0xCD, sizeof info);
    ASSERT_EQ(static_cast<IMediaInfo&>(parser).GetStreamInfo(0, &info), ZAN_OK);
    // The kind in the first four bytes stays 0 for audio. The name follows from offset 4 in
    // two-byte units, low byte first, hence P, C and M at 4, 6 and 8. Its 66 units end at 4 + 132
    // = 136, where the wave format begins.
    uint8_t expected[184] = {};
    expected[4] = 'P';
    expected[6] = 'C';
    expected[8] = 'M';
    // Little-endian fields of a PCM wave format: tag 1, 2 channels, 44100 samples per second,
    // 176400 bytes per second, 4 bytes per frame and 16 bits per sample. They agree with each
    // other: 44100 * 4 = 176400.
    const uint8_t wave[16] = {0x01, 0, 0x02, 0, 0x44, 0xAC, 0, 0, 0x10, 0xB1, 0x02, 0, 0x04, 0, 0x10, 0};
    std::memcpy(expected + 136, wave, 16);
    EXPECT_EQ(0, std::memcmp(&info, expected, 184));

    ZanStreamFormat format;
    std::memset(&format, 0xCD, sizeof format);
    ASSERT_EQ(static_cast<IInfoAttributes&>(parser).GetStreamFormat(0, &format), ZAN_OK);
    uint8_t expectedFormat[56] = {};
    const uint8_t codec[4] = {0x01, 0x00, 0x10, 0x00};  // 0x100001
    std::memcpy(expectedFormat + 4, codec, 4);
    std::memcpy(expectedFormat + 8, wave, 16);
    // The rate in bits is 176400 * 8 = 1411200, or 0x158880. The block begins at offset 8 of the
    // format record, so its offset 20 is byte 28.
    const uint8_t bitRate[4] = {0x80, 0x88, 0x15, 0x00};  // 1411200 at offset 20 of the block
    std::memcpy(expectedFormat + 28, bitRate, 4);
    EXPECT_EQ(0, std::memcmp(&format, expectedFormat, 56));
}

}  // namespace
}  // namespace zan
