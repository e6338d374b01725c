// The rules the platform layer must follow alike on every system: INI files
// read through the private-profile calls on Windows and through our own
// reader elsewhere give the same values, and single-byte text converts the
// same way where the ANSI code page is Windows-1252.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <string>

#include "common/TestSupport.h"
#include "platform/Ini.h"
#include "platform/Platform.h"
#include "platform/Text.h"

#if defined(_WIN32)
#include <windows.h>

#include <cwchar>
#include <vector>
#endif

namespace zan {
namespace {

using zantest::TempDir;

struct IniCase {
    const char* name;
    const char* text;  // the file's content
    uint32_t value;    // IniReadInt(section "ZanMediaInfo", key "Mp43D", default 77)
};

// GoogleTest finds this overload by argument-dependent lookup, so it must stay in the namespace of
// IniCase. It makes reports show the case's name instead of the raw bytes of the struct.
void PrintTo(const IniCase& c, std::ostream* os) { *os << c.name; }

class IniFileRules : public ::testing::TestWithParam<IniCase> {};

// Each case gets a directory and file of its own, so no case can see what another one wrote. The
// expectation is unsigned: -1 in the file has to come back as 0xFFFFFFFF.
TEST_P(IniFileRules, SameValueOnEverySystem) {
    const IniCase& c = GetParam();
    TempDir dir;
    const auto file = dir / "ZanMediaInfo3D.ini";
    zantest::WriteText(file, c.text);
    EXPECT_EQ(platform::IniReadInt(file.u16string(), u"ZanMediaInfo", u"Mp43D", 77), c.value) << c.name;
}

// A result of 77 means that the default was used, so the table separates "nothing there" from "not
// a number": an empty value gives 77, but "on" gives 0. Digits count up to the first character
// that is not one, so "6 ; six" gives 6. Only the first section of the right name is searched: the
// key in its second copy is not found and the result is 77.
INSTANTIATE_TEST_SUITE_P(
    Cases, IniFileRules,
    ::testing::Values(IniCase{"CRLF lines", "[ZanMediaInfo]\r\nMp43D=1\r\n", 1},
                      IniCase{"LF lines", "[ZanMediaInfo]\nMp43D=1\n", 1},
                      IniCase{"no final newline", "[ZanMediaInfo]\nMp43D=2", 2},
                      IniCase{"section and key in other case", "[zanmediainfo]\nMP43d=3\n", 3},
                      IniCase{"blanks around", "  [ZanMediaInfo]  \n  Mp43D  =  4  \n", 4},
                      IniCase{"quoted value", "[ZanMediaInfo]\nMp43D=\"5\"\n", 5},
                      IniCase{"digits then text", "[ZanMediaInfo]\nMp43D=6 ; six\n", 6},
                      IniCase{"hexadecimal", "[ZanMediaInfo]\nMp43D=0x10\n", 16},
                      IniCase{"negative", "[ZanMediaInfo]\nMp43D=-1\n", 0xFFFFFFFFu},
                      IniCase{"text", "[ZanMediaInfo]\nMp43D=on\n", 0},
                      IniCase{"empty value", "[ZanMediaInfo]\nMp43D=\n", 77},
                      IniCase{"first of two keys", "[ZanMediaInfo]\nMp43D=1\nMp43D=2\n", 1},
                      IniCase{"commented out", "[ZanMediaInfo]\n;Mp43D=1\n", 77},
                      IniCase{"other section", "[Other]\nMp43D=1\n[ZanMediaInfo]\nAvi3D=1\n", 77},
                      IniCase{"key in a second copy of the section",
                              "[ZanMediaInfo]\nAvi3D=1\n[Other]\n[ZanMediaInfo]\nMp43D=1\n", 77},
                      IniCase{"key before any section", "Mp43D=1\n[ZanMediaInfo]\n", 77},
                      IniCase{"empty file", "", 77}));

#if defined(_WIN32)
// The library reads INI files itself (the private-profile calls take no
// path of MAX_PATH units or more); the system's calls read every case the
// same.
TEST_P(IniFileRules, ThePrivateProfileCallAgrees) {
    const IniCase& c = GetParam();
    TempDir dir;
    const auto file = dir / "ZanMediaInfo3D.ini";
    zantest::WriteText(file, c.text);
    // The system call gets the same default, 77, and the file with its directory. Windows looks
    // for a bare file name in its own directory instead.
    EXPECT_EQ(::GetPrivateProfileIntW(L"ZanMediaInfo", L"Mp43D", 77, file.c_str()), static_cast<UINT>(c.value))
        << c.name;
}

// There is no field for the expected value: the answer of the system call is the expectation. A
// new case therefore needs only the file's bytes and the key to look up.
struct IniStringCase {
    const char* name;
    // This is a std::string and not a C string because the UTF-16 case holds zero bytes, which
    // would end a C string early.
    std::string bytes;  // the file
    const wchar_t* section;
    const wchar_t* key;
};

void PrintTo(const IniStringCase& c, std::ostream* os) { *os << c.name; }

class IniStrings : public ::testing::TestWithParam<IniStringCase> {};

TEST_P(IniStrings, AsThePrivateProfileCallReadsThem) {
    const IniStringCase& c = GetParam();
    TempDir dir;
    const auto file = dir / "ZanMediaInfo.ini";
    // The conversion from char to uint8_t is modulo 256, so a byte such as 0xE9 stays 0xE9 even
    // though char may be signed.
    zantest::WriteFile(file, std::vector<uint8_t>(c.bytes.begin(), c.bytes.end()));
    // The system cuts longer values to 1023 units and a terminator, so the value in a case has to
    // stay below that for the comparison to mean anything.
    wchar_t buffer[1024];
    ::GetPrivateProfileStringW(c.section, c.key, L"(default)", buffer, 1024, file.c_str());
    // On Windows wchar_t is a 16-bit UTF-16 unit, so copying unit by unit changes nothing.
    const std::u16string section(c.section, c.section + std::wcslen(c.section));
    const std::u16string key(c.key, c.key + std::wcslen(c.key));
    // Both readers get the same "(default)" text. A missing key thus compares equal only if both
    // fall back to it, and it can't be mistaken for a key with an empty value.
    EXPECT_EQ(platform::IniReadString(file.u16string(), section, key, u"(default)"),
              std::u16string(buffer, buffer + std::wcslen(buffer)))
        << c.name;
}

// Builds a little-endian UTF-16 file: the mark FF FE, then each unit with its low byte first. For
// example, '[' (U+005B) becomes 5B 00.
std::string Utf16File(const std::u16string& text) {
    std::string bytes = "\xFF\xFE";
    for (char16_t c : text) {
        bytes.push_back(static_cast<char>(c & 0xFF));
        bytes.push_back(static_cast<char>(c >> 8));
    }
    return bytes;
}

// Because the expectation is computed at run time, the case with byte 0xE9 doesn't depend on one
// ANSI code page: both readers have to decode it alike on the machine that runs the test. In "the
// section twice" the key is only in the second copy, which checks that both treat repeated
// sections the same way.
INSTANTIATE_TEST_SUITE_P(
    Cases, IniStrings,
    ::testing::Values(
        IniStringCase{"codec list", "[MP4OEMCFG]\r\nDSPROVDEC=H264,MPEG4\r\n", L"MP4OEMCFG", L"DSPROVDEC"},
        IniStringCase{"blanks inside the list", "[MP4OEMCFG]\nDSPROVDEC = H264, MPEG4 \n", L"MP4OEMCFG", L"DSPROVDEC"},
        IniStringCase{"double quotes", "[MP4OEMCFG]\nDSPROVDEC=\"H264\"\n", L"MP4OEMCFG", L"DSPROVDEC"},
        IniStringCase{"single quotes", "[MP4OEMCFG]\nDSPROVDEC='H264'\n", L"MP4OEMCFG", L"DSPROVDEC"},
        IniStringCase{"one quote", "[MP4OEMCFG]\nDSPROVDEC=\"H264\n", L"MP4OEMCFG", L"DSPROVDEC"},
        IniStringCase{"text after a semicolon", "[MP4OEMCFG]\nDSPROVDEC=H264 ; mine\n", L"MP4OEMCFG", L"DSPROVDEC"},
        IniStringCase{"equals sign in the value", "[MP4OEMCFG]\nDSPROVDEC=a=b\n", L"MP4OEMCFG", L"DSPROVDEC"},
        IniStringCase{"empty value", "[MP4OEMCFG]\nDSPROVDEC=\n", L"MP4OEMCFG", L"DSPROVDEC"},
        IniStringCase{"key without equals sign", "[MP4OEMCFG]\nDSPROVDEC\n", L"MP4OEMCFG", L"DSPROVDEC"},
        IniStringCase{"first of two keys", "[MP4OEMCFG]\nDSPROVDEC=H264\nDSPROVDEC=H263\n", L"MP4OEMCFG",
                      L"DSPROVDEC"},
        IniStringCase{"blanks inside the brackets", "[ MP4OEMCFG ]\nDSPROVDEC=H264\n", L"MP4OEMCFG", L"DSPROVDEC"},
        IniStringCase{"tabs around", "[MP4OEMCFG]\n\tDSPROVDEC\t=\tH264\t\n", L"MP4OEMCFG", L"DSPROVDEC"},
        IniStringCase{"the section twice", "[MP4OEMCFG]\nDSPROADEC=AAC\n[Other]\n[MP4OEMCFG]\nDSPROVDEC=H264\n",
                      L"MP4OEMCFG", L"DSPROVDEC"},
        IniStringCase{"UTF-8 with its mark", "\xEF\xBB\xBF[MP4OEMCFG]\nDSPROVDEC=H264\n", L"MP4OEMCFG", L"DSPROVDEC"},
        IniStringCase{"UTF-16 with its mark", Utf16File(u"[MP4OEMCFG]\r\nDSPROVDEC=H264,AAC\r\n"), L"MP4OEMCFG",
                      L"DSPROVDEC"},
        IniStringCase{"ANSI byte", "[MP4OEMCFG]\nDSPROVDEC=caf\xE9\n", L"MP4OEMCFG", L"DSPROVDEC"},
        IniStringCase{"no such key", "[MP4OEMCFG]\nDSPROADEC=AAC\n", L"MP4OEMCFG", L"DSPROVDEC"}));
#endif

// Parameterised tests run under the prefix "Cases/", so these plain tests can share the suite name
// without a clash of fixtures. An empty path has to behave like a missing file.
TEST(IniFileRules, MissingFileGivesTheDefault) {
    TempDir dir;
    EXPECT_EQ(platform::IniReadInt((dir / "none.ini").u16string(), u"ZanMediaInfo", u"Mp43D", 77), 77u);
    EXPECT_EQ(platform::IniReadInt(u"", u"ZanMediaInfo", u"Mp43D", 77), 77u);
}

// An unchanged file is read once and then only looked at; a change of its
// size or time is read again at the next parse, and a file changed within
// the last two seconds is read at every parse.
TEST(IniFileRules, AnUnchangedFileIsReadOnceAndAChangeAtTheNextParse) {
    TempDir dir;
    const std::filesystem::path file = dir / "ZanMediaInfo.ini";
    const std::u16string path = file.u16string();
    // The time is set after the text is written, since writing would set it to now again. With
    // secondsAgo at 0 the file keeps its fresh time and falls into the two-second window.
    auto write = [&](const char* text, int secondsAgo) {
        zantest::WriteText(file, text);
        if (secondsAgo != 0) {
            std::filesystem::last_write_time(file, std::filesystem::file_time_type::clock::now() -
                                                       std::chrono::seconds(secondsAgo));
        }
    };
    // Each call builds a new IniFile, so whatever saves a second read has to outlive the single
    // object.
    auto parse = [&] { return platform::IniFile(&path).ReadInt(u"ZanMediaInfo", u"Mp43D", 77); };

    write("[ZanMediaInfo]\nMp43D=1\n", 60);
    // The counter is shared by the whole process and other tests move it too, so only differences
    // from this value are checked.
    const uint32_t before = platform::IniFile::ReadCount();
    EXPECT_EQ(parse(), 1u);
    EXPECT_EQ(parse(), 1u);
    EXPECT_EQ(parse(), 1u);
    EXPECT_EQ(platform::IniFile::ReadCount(), before + 1);

    write("[ZanMediaInfo]\nMp43D=2\n", 50);  // same size, another time
    EXPECT_EQ(parse(), 2u);
    write("[ZanMediaInfo]\nMp43D=13\n", 50);  // another size, the same time
    EXPECT_EQ(parse(), 13u);
    EXPECT_EQ(parse(), 13u);
    // Three reads so far, one for each of the contents 1, 2 and 13. The second parse of 13 added
    // none.
    EXPECT_EQ(platform::IniFile::ReadCount(), before + 3);

    write("[ZanMediaInfo]\nMp43D=4\n", 0);  // just now
    EXPECT_EQ(parse(), 4u);
    EXPECT_EQ(parse(), 4u);
    // Both parses of the fresh file read it, which takes the count from 3 to 5.
    EXPECT_EQ(platform::IniFile::ReadCount(), before + 5);

    std::filesystem::remove(file);
    // Once the file is gone, the content read earlier must not be used: the default comes back,
    // and the count stays because there was nothing to read.
    EXPECT_EQ(parse(), 77u);
    EXPECT_EQ(platform::IniFile::ReadCount(), before + 5);
}

// Several keys of one parse come from one look at the file.
TEST(IniFileRules, OneParseLooksAtTheFileOnce) {
    TempDir dir;
    const std::filesystem::path file = dir / "ZanMediaInfo.ini";
    const std::u16string path = file.u16string();
    zantest::WriteText(file, "[ZanMediaInfo]\nMp43D=1\n");
    platform::IniFile ini(&path);
    EXPECT_TRUE(ini.IsFile());
    const uint32_t before = platform::IniFile::ReadCount();
    // The file is replaced after ini has looked at it. Mp43D still gives 1 and not 0, and Avi3D,
    // which only the new text has, gives the default, so both answers come from the first content.
    zantest::WriteText(file, "[ZanMediaInfo]\nMp43D=0\nAvi3D=1\n");
    EXPECT_EQ(ini.ReadInt(u"ZanMediaInfo", u"Mp43D", 77), 1u);
    EXPECT_EQ(ini.ReadInt(u"ZanMediaInfo", u"Avi3D", 77), 77u);
    EXPECT_EQ(platform::IniFile::ReadCount(), before);
}

// File names as bytes: well-formed UTF-8 decodes, every other byte travels
// as U+DC00 + byte, and the way back gives the same bytes.
struct NameCase {
    const char* name;
    std::string bytes;
    std::u16string text;
};

void PrintTo(const NameCase& c, std::ostream* os) { *os << c.name; }

class NativeNames : public ::testing::TestWithParam<NameCase> {};

// Both directions are checked against fixed values and not only against each other, so two
// matching mistakes can't cancel out.
TEST_P(NativeNames, RoundTripByteForByte) {
    const NameCase& c = GetParam();
    EXPECT_EQ(NativeNameToUtf16(c.bytes), c.text);
    EXPECT_EQ(Utf16ToNativeName(c.text), c.bytes);
}

// Escapes lie between U+DC80 and U+DCFF, because bytes below 0x80 are plain ASCII: E9 becomes DC00
// + E9 = DCE9. A sequence that isn't valid is escaped byte by byte. ED A0 80 would spell the
// surrogate U+D800, which UTF-8 forbids, so it gives three units. After C3 the '(' is no
// continuation byte and stays a character.
INSTANTIATE_TEST_SUITE_P(
    Cases, NativeNames,
    ::testing::Values(NameCase{"ascii", "clip.mp4", u"clip.mp4"},
                      NameCase{"utf8", "Zo\xc3\xab \xf0\x9f\x8e\xb5.mp3", u"Zo\u00eb \U0001F3B5.mp3"},
                      NameCase{"latin1 byte", "caf\xe9.wav", u"caf\xDCE9.wav"},
                      NameCase{"byte no encoding uses", "\xff\xfe", u"\xDCFF\xDCFE"},
                      NameCase{"lead byte without continuation", "\xc3(", u"\xDCC3("},
                      NameCase{"overlong encoding", "\xc0\x80", u"\xDCC0\xDC80"},
                      NameCase{"encoded surrogate", "\xed\xa0\x80", u"\xDCED\xDCA0\xDC80"},
                      NameCase{"escaped byte after a character", "\xc3\xa9\xa9", u"\u00e9\xDCA9"}));

TEST(NativeNames, OtherLoneSurrogatesBecomeTheReplacementCharacter) {
    // EF BF BD is U+FFFD in UTF-8. The literal is split because 'b' is a hexadecimal digit and
    // would otherwise be taken into the escape.
    EXPECT_EQ(Utf16ToNativeName(u"a\xD800" u"b"), "a\xef\xbf\xbd" "b");
    EXPECT_EQ(Utf16ToNativeName(u"\xDC7F"), "\xef\xbf\xbd") << "below the escaped bytes";
    // DC80 alone would be an escaped byte, so a high surrogate before it has to be recognised
    // first: D800 DC80 is U+10080.
    EXPECT_EQ(Utf16ToNativeName(u"\xD800\xDC80"), "\xf0\x90\x82\x80") << "a pair is a character";
}

TEST(AnsiText, Windows1252Bytes) {
#if defined(_WIN32)
    // On Windows the ANSI code page is a system setting, and under another one the expected
    // characters below would not apply.
    if (::GetACP() != 1252) GTEST_SKIP() << "the ANSI code page here is " << ::GetACP();
#endif
    // Bytes 80 and 9F tell Windows-1252 from Latin-1, where they are control characters; E9 is the
    // same in both.
    EXPECT_EQ(platform::AnsiToUtf16("caf\xE9 \x80 \x9F"), std::u16string(u"caf\u00E9 \u20AC \u0178"));
    EXPECT_EQ(platform::AnsiToUtf16("plain"), std::u16string(u"plain"));
    EXPECT_EQ(platform::AnsiToUtf16(""), std::u16string());
}

}  // namespace
}  // namespace zan
