// The three exports: result codes and the handling of *out, on good and
// bad input. Nothing here may crash, hang or leak.
#include <gtest/gtest.h>

#include <ostream>

#include <functional>
#include <string>

#if defined(_WIN32)
#include <windows.h>
#else
#include <sys/stat.h>
#endif

#include "abi/AbiSupport.h"

namespace zantest {
namespace {

constexpr ZanGuid kOtherIid = {0x00000000, 0x0000, 0x0000, {0xC0, 0, 0, 0, 0, 0, 0, 0x46}};
// Neither null nor a real object. An out pointer that still holds it was left untouched, which a
// null start value could not show. It is only compared, not dereferenced.
void* const kSentinel = reinterpret_cast<void*>(0x5A5A5A5A);

// What one path gives through each export.
struct Expected {
    int code;            // zan_GetMediaInfo and zan_GetMediaInfo2
    // Not the same as a code other than zero: text named .wav gives code 1 and no interface.
    bool handsBack;      // an interface comes back
    int checkedCode;     // zan_CheckMediaType
};

// Runs one path through both object exports and the type check. Each object export starts with the
// sentinel in its out pointer, and its block ends before the next call, so an object is released
// before the file is opened again.
void ExpectResults(const Utf16Path& path, const Expected& e, const std::string& what) {
    SCOPED_TRACE(what);
    {
        IMediaInfo* out = static_cast<IMediaInfo*>(kSentinel);
        EXPECT_EQ(zan_GetMediaInfo(path.z(), &out), e.code);
        if (e.handsBack) {
            ASSERT_NE(out, nullptr);
            ASSERT_NE(out, kSentinel);
            // Releases at the end of the block and fails the test if that was not the last
            // reference.
            LastRef<IMediaInfo> ref(out);
            // The attribute must name the type that was really parsed: a WAV file called show.wtv
            // returns 1 and stores 1, not the 525 of its extension.
            EXPECT_EQ(AttrU32(*out, ZAN_KeyMediaType), static_cast<uint32_t>(e.code));
        } else {
            EXPECT_EQ(out, nullptr) << "the first export clears *out";
        }
    }
    {
        void* out = kSentinel;
        EXPECT_EQ(zan_GetMediaInfo2(path.z(), &ZAN_IID_IInfoAttributes, &out), e.code);
        if (e.handsBack) {
            ASSERT_NE(out, kSentinel);
            ASSERT_NE(out, nullptr);
            LastRef<IInfoAttributes> ref(static_cast<IInfoAttributes*>(out));
            EXPECT_EQ(AttrU32(*ref.get(), ZAN_KeyMediaType), static_cast<uint32_t>(e.code));
        } else {
            EXPECT_EQ(out, nullptr) << "the second export clears *out too";
        }
    }
    // May differ from the code above: a WAV file without an extension gives 0 from the object
    // exports and 1 here, since the type check probes the content.
    EXPECT_EQ(zan_CheckMediaType(path.z()), e.checkedCode);
}

struct PathCase {
    const char* name;
    // Makes the file (or not) in the folder and returns the path to pass.
    std::function<fs::path(const TempDir&)> make;
    Expected expected;
};

// Lets GoogleTest print the name of the case; the struct holds a std::function, which has no
// readable form.
void PrintTo(const PathCase& c, std::ostream* os) { *os << c.name; }

class BadInput : public ::testing::TestWithParam<PathCase> {};

TEST_P(BadInput, GivesTheResultCode) {
    TempDir dir;
    const PathCase& c = GetParam();
    // make() runs first and creates the file; the temporary path then lives until ExpectResults
    // returns.
    ExpectResults(Utf16Path(c.make(dir)), c.expected, c.name);
}

// Builds a path of exactly the given length, counted in native characters. No single name in it
// may be too long for the file system, which is why the length is spread over nested folders.
fs::path LongPath(const TempDir& dir, size_t length, bool create) {
    // Folders of 200 characters, then a file name that brings the whole
    // path to `length` characters.
    fs::path p = dir.path();
    while (p.native().size() + 1 + 200 + 1 + 40 < length) p /= std::string(200, 'd');
    // What remains after the separator: 2000 - 1829 - 1 = 170, made of 166 letters and the four
    // characters of the extension.
    const size_t left = length - p.native().size() - 1;
    const fs::path file = p / (std::string(left - 4, 'f') + ".wav");
    EXPECT_EQ(file.native().size(), length);
    // The case of the missing file needs the same path without anything on disk.
    if (create) {
        fs::create_directories(p);
        WriteFile(file, CdWav());
    }
    return file;
}

// UTF-8 on disk; the test passes the same name as UTF-16, with a character
// outside the Basic Multilingual Plane (a surrogate pair).
const char kNonAscii[] = "t\xC3\xABst-\xE9\x9F\xB3-\xF0\x9F\x8E\xB5.wav";

INSTANTIATE_TEST_SUITE_P(
    Paths, BadInput,
    ::testing::Values(
        PathCase{"good WAV", [](const TempDir& d) { return d.Write("good.wav", CdWav()); }, {1, true, 1}},
        PathCase{"missing file", [](const TempDir& d) { return d / "missing.wav"; }, {0, false, 0}},
        PathCase{"a folder",
                 [](const TempDir& d) {
                     fs::create_directories(d / "folder.wav");
                     return d / "folder.wav";
                 },
                 {0, false, 0}},
        // Load fails, no other parser takes it: the extension's code, no object.
        PathCase{"empty file", [](const TempDir& d) { return d.Write("empty.wav", {}); }, {1, false, 1}},
        PathCase{"damaged header",
                 [](const TempDir& d) {
                     Bytes b = CdWav();
                     // Changes only the last letter of the RIFF signature; the rest of the header
                     // stays as it was. The name still gives code 1.
                     b[3] = 'X';  // RIFX
                     return d.Write("damaged.wav", b);
                 },
                 {1, false, 1}},
        PathCase{"text named .wav", [](const TempDir& d) { return d.Write("text.wav", Bytes().Text("hello\n")); },
                 {1, false, 1}},
        PathCase{"text named .mp3", [](const TempDir& d) { return d.Write("text.mp3", Bytes().Text("hello\n")); },
                 {9, false, 9}},
        // Without a known extension nothing is opened; the type check still
        // looks at the content.
        PathCase{"no extension", [](const TempDir& d) { return d.Write("noextension", CdWav()); }, {0, false, 1}},
        PathCase{"name ends in a dot", [](const TempDir& d) { return d.Write("clip.", CdWav()); }, {0, false, 1}},
        PathCase{"unknown extension", [](const TempDir& d) { return d.Write("clip.m2t", CdWav()); }, {0, false, 1}},
        PathCase{"dot in the folder only",
                 [](const TempDir& d) {
                     // The only dot belongs to the folder, so the path has no extension even
                     // though it contains ".wav".
                     fs::create_directories(d / "v1.wav");
                     return d.Write("v1.wav/clip", CdWav());
                 },
                 {0, false, 1}},
        // The WTV parser fails on it and the fallback loads it; the type
        // check answers a WTV name without opening the file.
        PathCase{"WAV named .wtv", [](const TempDir& d) { return d.Write("show.wtv", CdWav()); }, {1, true, 525}},
        PathCase{"text named .wtv", [](const TempDir& d) { return d.Write("show.wtv", Bytes().Text("hello\n")); },
                 {525, false, 525}},
        PathCase{"WTV that does not exist", [](const TempDir& d) { return d / "show.wtv"; }, {0, false, 525}},
        PathCase{"WAV named .apic: the fallback loads it",
                 [](const TempDir& d) { return d.Write("sound.apic", CdWav()); }, {1, true, 1}},
        PathCase{"picture file", [](const TempDir& d) { return d.Write("cover.apic", PictureTagHeader(64, 48)); },
                 {257, true, 257}},
        PathCase{"picture named .wav", [](const TempDir& d) { return d.Write("cover.wav", PictureTagHeader(64, 48)); },
                 {1, false, 1}},
        PathCase{"2000-character path", [](const TempDir& d) { return LongPath(d, 2000, true); }, {1, true, 1}},
        PathCase{"2000-character path, missing", [](const TempDir& d) { return LongPath(d, 2000, false); },
                 {0, false, 0}},
        PathCase{"file name longer than a folder entry",
                 [](const TempDir& d) { return d / (std::string(300, 'n') + ".wav"); }, {0, false, 0}},
        PathCase{"non-ASCII name", [](const TempDir& d) { return d.Write(kNonAscii, CdWav()); }, {1, true, 1}},
        PathCase{"non-ASCII name, missing", [](const TempDir& d) { return d / kNonAscii; }, {0, false, 0}},
        PathCase{"upper-case extension", [](const TempDir& d) { return d.Write("LOUD.WAV", CdWav()); }, {1, true, 1}}));

TEST(BadFile, NonAsciiNameReachesTheFileUnchanged) {
    TempDir dir;
    const fs::path p = dir.Write(kNonAscii, CdWav());
    const std::u16string utf16 = u"t\u00EBst-\u97F3-\U0001F3B5.wav";
    // Makes sure the file has the expected name on disk before the path is built again by hand
    // from UTF-16 text.
    ASSERT_EQ(p.filename().u16string(), utf16);
    const Utf16Path path(dir.path().u16string() + u"/" + utf16);
    IMediaInfo* out = nullptr;
    ASSERT_EQ(zan_GetMediaInfo(path.z(), &out), 1);
    LastRef<IMediaInfo> ref(out);
    uint32_t ms = 0;
    EXPECT_EQ(out->GetDuration(&ms), ZAN_OK);
    // Comes from the header: 1764000 data bytes at 176400 bytes a second are 10 seconds, although
    // only 64 bytes of samples follow.
    EXPECT_EQ(ms, 10000u);
}

TEST(BadFile, UnreadableFile) {
    if (RunningAsRoot()) GTEST_SKIP() << "root reads any file";
#if defined(_WIN32)
    // GTEST_SKIP returns from the test, so nothing below runs on Windows.
    GTEST_SKIP() << "file permissions map only to the read-only attribute here";
#endif
    TempDir dir;
    const fs::path p = dir.Write("locked.wav", CdWav());
    // Takes the read permission from the owner too, so opening fails although the file exists.
    // Even the type check then gives 0, because it has to open a .wav file.
    fs::permissions(p, fs::perms::none);
    ExpectResults(Utf16Path(p), {0, false, 0}, "unreadable");
}

#if !defined(_WIN32)
// Opening a FIFO for reading would wait for a writer; it is no media file.
TEST(BadFile, FifoDoesNotHang) {
    TempDir dir;
    const fs::path p = dir / "pipe.wav";
    // No process opens the writing end, so a plain blocking open for reading would not return.
    ASSERT_EQ(::mkfifo(p.c_str(), 0600), 0);
    ExpectResults(Utf16Path(p), {0, false, 0}, "fifo");
}

TEST(BadFile, DeviceIsNoFile) {
    ExpectResults(Utf16Path(std::u16string(u"/dev/zero")), {0, false, 0}, "device without extension");
    TempDir dir;
    // The link gives the device a media extension, so the name no longer rules it out; the type of
    // the target has to.
    const fs::path link = dir / "zero.wav";
    fs::create_symlink("/dev/zero", link);
    ExpectResults(Utf16Path(link), {0, false, 0}, "device named .wav");
}
#endif

#if defined(_WIN32)
// What GetLastError tells a host after each export: its own value when the
// call succeeds (the library's lookups of INI files and components never
// show through), else why nothing came back.
constexpr DWORD kHostValue = 0xE0E0u;

// The expected values are split because the exports can differ: for a damaged .wav the object
// calls fail, while the type check still answers 1 and so counts as a success.
struct LastErrorCase {
    const char* name;
    std::function<fs::path(const TempDir&)> make;
    DWORD afterObjectCalls;  // zan_GetMediaInfo and zan_GetMediaInfo2
    DWORD afterTypeCheck;    // zan_CheckMediaType
};

void PrintTo(const LastErrorCase& c, std::ostream* os) { *os << c.name; }

class LastError : public ::testing::TestWithParam<LastErrorCase> {};

TEST_P(LastError, IsTheHostsOnSuccessAndTheReasonOtherwise) {
    TempDir dir;
    const LastErrorCase& c = GetParam();
    const Utf16Path path(c.make(dir));

    ::SetLastError(kHostValue);
    // The last error is set again before every call, so that one export cannot pass its value on
    // to the next check.
    IMediaInfo* media = nullptr;
    zan_GetMediaInfo(path.z(), &media);
    EXPECT_EQ(::GetLastError(), c.afterObjectCalls) << "zan_GetMediaInfo";
    // Released only after the last error was read, since any call in between could change it.
    if (media != nullptr) media->Release();

    ::SetLastError(kHostValue);
    void* attributes = nullptr;
    zan_GetMediaInfo2(path.z(), &ZAN_IID_IInfoAttributes, &attributes);
    EXPECT_EQ(::GetLastError(), c.afterObjectCalls) << "zan_GetMediaInfo2";
    if (attributes != nullptr) static_cast<IInfoAttributes*>(attributes)->Release();

    ::SetLastError(kHostValue);
    zan_CheckMediaType(path.z());
    EXPECT_EQ(::GetLastError(), c.afterTypeCheck) << "zan_CheckMediaType";

    ::SetLastError(kHostValue);
    // The results are ignored here, and so is whether the text fits: only the last error counts.
    char json[4096];
    uint32_t length = 0;
    zan_DescribeJson(path.z(), json, sizeof json, &length);
    EXPECT_EQ(::GetLastError(), kHostValue) << "zan_DescribeJson: the reason is in the text";

    ::SetLastError(kHostValue);
    std::u16string list = path.text;
    // Ends the single path; the terminator that c_str() adds then serves as the empty path that
    // closes the list.
    list.push_back(u'\0');
    zan_DescribeJsonList(reinterpret_cast<const zan_char*>(list.c_str()), json, sizeof json, &length, nullptr);
    EXPECT_EQ(::GetLastError(), kHostValue) << "zan_DescribeJsonList";
}

INSTANTIATE_TEST_SUITE_P(
    Paths, LastError,
    ::testing::Values(
        LastErrorCase{"good WAV", [](const TempDir& d) { return d.Write("good.wav", CdWav()); }, kHostValue,
                      kHostValue},
        LastErrorCase{"missing file", [](const TempDir& d) { return d / "missing.wav"; }, ERROR_FILE_NOT_FOUND,
                      ERROR_FILE_NOT_FOUND},
        LastErrorCase{"missing folder", [](const TempDir& d) { return d / "gone" / "missing.wav"; },
                      ERROR_PATH_NOT_FOUND, ERROR_PATH_NOT_FOUND},
        LastErrorCase{"damaged header",
                      [](const TempDir& d) {
                          Bytes b = CdWav();
                          // Breaks the RIFF signature but leaves the .wav name, which is enough
                          // for the type check to succeed.
                          b[3] = 'X';  // RIFX
                          return d.Write("damaged.wav", b);
                      },
                      ERROR_INVALID_DATA, kHostValue},
        LastErrorCase{"WAV with an unknown extension", [](const TempDir& d) { return d.Write("clip.m2t", CdWav()); },
                      ERROR_NOT_SUPPORTED, kHostValue},
        LastErrorCase{"text with an unknown extension",
                      [](const TempDir& d) { return d.Write("notes.txt", Bytes().Text("hello\n")); },
                      ERROR_NOT_SUPPORTED, ERROR_NOT_SUPPORTED}));
#endif

// Whenever no interface is handed back, *out is null: a host never keeps
// a stale pointer from a failed call.
TEST(NullArguments, NullPathClearsOut) {
    IMediaInfo* out = static_cast<IMediaInfo*>(kSentinel);
    EXPECT_EQ(zan_GetMediaInfo(nullptr, &out), 0);
    EXPECT_EQ(out, nullptr);
    void* out2 = kSentinel;
    EXPECT_EQ(zan_GetMediaInfo2(nullptr, &ZAN_IID_IMediaInfo, &out2), 0);
    EXPECT_EQ(out2, nullptr);
    EXPECT_EQ(zan_CheckMediaType(nullptr), 0);
}

TEST(NullArguments, RefusedInterfaceAndNullIidClearOut) {
    TempDir dir;
    const Utf16Path wav(dir.Write("tone.wav", WavHeader(1764036)));
    constexpr ZanGuid kOther = {0x01234567, 0x89AB, 0xCDEF, {1, 2, 3, 4, 5, 6, 7, 8}};
    void* out = kSentinel;
    // The file itself is good and would give 1 with a known identifier. Without an interface to
    // hand back, the code is 0.
    EXPECT_EQ(zan_GetMediaInfo2(wav.z(), &kOther, &out), 0);
    EXPECT_EQ(out, nullptr) << "an interface the object does not offer";
    out = kSentinel;
    EXPECT_EQ(zan_GetMediaInfo2(wav.z(), nullptr, &out), 0);
    EXPECT_EQ(out, nullptr);
    out = kSentinel;
    EXPECT_EQ(zan_GetMediaInfo2(Utf16Path(dir / "missing.wav").z(), &ZAN_IID_IMediaInfo, &out), 0);
    EXPECT_EQ(out, nullptr) << "a file that cannot be opened";
}

TEST(NullArguments, NullIidAndNullOut) {
    TempDir dir;
    const Utf16Path path(dir.Write("good.wav", CdWav()));
    void* out = kSentinel;
    EXPECT_EQ(zan_GetMediaInfo2(path.z(), nullptr, &out), 0);
    EXPECT_EQ(out, nullptr);
    // With nowhere to put the object the call gives 0, even for a file that parses.
    EXPECT_EQ(zan_GetMediaInfo(path.z(), nullptr), 0);
    EXPECT_EQ(zan_GetMediaInfo2(path.z(), &ZAN_IID_IMediaInfo, nullptr), 0);
}

TEST(NullArguments, EmptyPath) {
    IMediaInfo* out = static_cast<IMediaInfo*>(kSentinel);
    // A non-null pointer to a string that holds only its terminator, unlike the null path tested
    // above.
    const Utf16Path empty(std::u16string{});
    EXPECT_EQ(zan_GetMediaInfo(empty.z(), &out), 0);
    EXPECT_EQ(out, nullptr);
    EXPECT_EQ(zan_CheckMediaType(empty.z()), 0);
}

// ---- zan_GetMediaInfo2 and the interface it is asked for -----------------

class SecondExport : public ::testing::Test {
protected:
    TempDir dir;
    // Must stay below dir: members are initialised in the order of declaration, and this one
    // writes its file into that folder.
    Utf16Path path{dir.Write("good.wav", CdWav())};
};

TEST_F(SecondExport, MediaInfoIid) {
    void* out = nullptr;
    ASSERT_EQ(zan_GetMediaInfo2(path.z(), &ZAN_IID_IMediaInfo, &out), 1);
    LastRef<IMediaInfo> ref(static_cast<IMediaInfo*>(out));
    uint32_t count = 0;
    EXPECT_EQ(ref->GetStreamCount(&count), ZAN_OK);
    EXPECT_EQ(count, 1u);
}

TEST_F(SecondExport, AttributesIidGivesTheSameCodeAsTheFirstExport) {
    IMediaInfo* media = nullptr;
    const int first = zan_GetMediaInfo(path.z(), &media);
    // Accepts null as well, so a failed first call shows up in the comparison of codes and not as
    // a crash.
    LastRef<IMediaInfo> mediaRef(media);
    void* out = nullptr;
    ASSERT_EQ(zan_GetMediaInfo2(path.z(), &ZAN_IID_IInfoAttributes, &out), first);
    auto* attrs = static_cast<IInfoAttributes*>(out);
    LastRef<IInfoAttributes> ref(attrs);
    // It really is the IInfoAttributes view: asking it for itself gives the
    // same pointer back.
    void* self = nullptr;
    // A successful QueryInterface adds a reference. The Release below gives it back and leaves 1,
    // which ref drops at the end of the test.
    ASSERT_EQ(attrs->QueryInterface(&ZAN_IID_IInfoAttributes, &self), ZAN_OK);
    EXPECT_EQ(self, out);
    EXPECT_EQ(attrs->Release(), 1u);
    EXPECT_EQ(attrs->GetFormatCount(), 1u);
    EXPECT_EQ(attrs->GetDurationMs(), 10000u);
}

// The interface comes back; the code is the one the parser stored.
TEST_F(SecondExport, InfoObjectIid) {
    void* out = nullptr;
    ASSERT_EQ(zan_GetMediaInfo2(path.z(), &ZAN_IID_IInfoObject, &out), 1);
    auto* root = static_cast<IInfoObject*>(out);
    void* media = nullptr;
    // Both pointers belong to one object with one count: releasing the media pointer leaves 1, and
    // releasing the root brings it to 0.
    ASSERT_EQ(root->QueryInterface(&ZAN_IID_IMediaInfo, &media), ZAN_OK);
    EXPECT_EQ(AttrU32(*static_cast<IMediaInfo*>(media), ZAN_KeyMediaType), 1u);
    EXPECT_EQ(static_cast<IMediaInfo*>(media)->Release(), 1u);
    EXPECT_EQ(root->Release(), 0u);
}

// An identifier the object does not offer: 0 and no interface; the parser
// is destroyed (LeakSanitizer would report it otherwise).
TEST_F(SecondExport, UnknownIid) {
    void* out = kSentinel;
    EXPECT_EQ(zan_GetMediaInfo2(path.z(), &kOtherIid, &out), 0);
    EXPECT_EQ(out, nullptr);
}

TEST_F(SecondExport, UnknownIidThroughTheFallback) {
    // The name leads to the picture type, but the content is WAV, so the fallback loads it. The
    // refused interface then gives 257, where the direct case above gives 0.
    const Utf16Path other(dir.Write("sound.apic", CdWav()));
    void* out = kSentinel;
    EXPECT_EQ(zan_GetMediaInfo2(other.z(), &kOtherIid, &out), 257) << "the extension's code";
    EXPECT_EQ(out, nullptr);
}

// The object does not depend on the file once the call has returned.
TEST_F(SecondExport, ObjectOutlivesTheFile) {
    IMediaInfo* out = nullptr;
    ASSERT_EQ(zan_GetMediaInfo(path.z(), &out), 1);
    LastRef<IMediaInfo> ref(out);
    fs::remove(dir / "good.wav");
    uint32_t ms = 0;
    EXPECT_EQ(out->GetDuration(&ms), ZAN_OK);
    EXPECT_EQ(ms, 10000u);
    // Loading again needs the source, which was removed. The failure must leave the stored
    // attributes alone, as the next line checks.
    EXPECT_EQ(out->Load(), ZAN_E_FAIL) << "the source is gone";
    EXPECT_EQ(AttrU32(*out, ZAN_KeyDuration), 10000u);
}

}  // namespace
}  // namespace zantest
