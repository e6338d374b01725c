// The component cache (each component loaded once per process, by full
// path from the library's folder) and the reasons a file open reports.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "common/TestSupport.h"
#include "platform/ComponentCache.h"
#include "platform/Platform.h"

#if defined(_WIN32)
#include <windows.h>
#endif

namespace zan {
namespace {

namespace fs = std::filesystem;
using zantest::TempDir;

#if defined(_WIN32)
constexpr const char* kHuxFile = "HuxPCMac.dll";
constexpr const char* kAuxFile = "AuxParse1.dll";
constexpr const char* kId3File = "PuxID3Parser.dll";
#else
constexpr const char* kHuxFile = "HuxPCMac.so";
constexpr const char* kAuxFile = "AuxParse1.so";
constexpr const char* kId3File = "PuxID3Parser.so";
#endif

// The critical-section component copied into a fresh folder, which then
// stands in for the library's folder: a component the cache has not seen.
class FreshComponentFolder : public ::testing::Test {
protected:
    void SetUp() override {
        fs::copy_file(fs::path(ZAN_OUTPUT_DIR) / kHuxFile, dir_ / kHuxFile);
        platform::OverrideModuleFolder(dir_.path().u16string());
    }
    void TearDown() override { platform::OverrideModuleFolder(u""); }

    TempDir dir_;
};

TEST_F(FreshComponentFolder, LoadsOnceAndHandsOutTheSameModule) {
    const uint32_t loadsBefore = platform::ComponentLoadCount();
    const platform::ModuleHandle first = platform::LoadComponent(u"HuxPCMac.dll");
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(platform::LoadComponent(u"HuxPCMac.dll"), first);
    EXPECT_EQ(platform::ComponentLoadCount(), loadsBefore + 1);
    EXPECT_NE(platform::ComponentSymbol(u"HuxPCMac.dll", "HuxInitCriticalSection"), nullptr);
    EXPECT_EQ(platform::ComponentSymbol(u"HuxPCMac.dll", "NoSuchExport"), nullptr);
    EXPECT_EQ(platform::ComponentLoadCount(), loadsBefore + 1);
}

TEST_F(FreshComponentFolder, ConcurrentFirstUseLoadsOnce) {
    const uint32_t loadsBefore = platform::ComponentLoadCount();
    std::vector<platform::ModuleHandle> modules(8, nullptr);
    std::vector<std::thread> threads;
    for (size_t i = 0; i < modules.size(); ++i) {
        threads.emplace_back([&modules, i] { modules[i] = platform::LoadComponent(u"HuxPCMac.dll"); });
    }
    for (auto& t : threads) t.join();
    ASSERT_NE(modules[0], nullptr);
    for (const auto module : modules) EXPECT_EQ(module, modules[0]);
    EXPECT_EQ(platform::ComponentLoadCount(), loadsBefore + 1);
}

TEST_F(FreshComponentFolder, MissingComponentIsTriedAgainLater) {
    EXPECT_EQ(platform::LoadComponent(u"Sub\\HuxPCMac.dll"), nullptr);
    EXPECT_EQ(platform::ComponentSymbol(u"Sub\\HuxPCMac.dll", "HuxInitCriticalSection"), nullptr);
    // A component in a sub-folder, named with a backslash as on Windows.
    fs::create_directories(dir_ / "Sub");
    fs::copy_file(dir_ / kHuxFile, dir_ / "Sub" / kHuxFile);
    const platform::ModuleHandle module = platform::LoadComponent(u"Sub\\HuxPCMac.dll");
    EXPECT_NE(module, nullptr);
    EXPECT_NE(module, platform::LoadComponent(u"HuxPCMac.dll")) << "another path is another component";
}

TEST(ComponentCache, NoFolderNoComponent) {
    TempDir empty;
    platform::OverrideModuleFolder(empty.path().u16string());
    EXPECT_EQ(platform::LoadComponent(u"HuxPCMac.dll"), nullptr);
    EXPECT_EQ(platform::LoadComponent(u""), nullptr);
    platform::OverrideModuleFolder(u"");
}

// Components come from the library's folder only: copies planted in the
// working folder (where a bare-name load would look on Windows) are never
// loaded in their place.
TEST(ComponentCache, PlantedInTheWorkingFolderIsNotLoaded) {
    TempDir library, planted;
    for (const char* name : {kHuxFile, kAuxFile, kId3File}) {
        std::error_code ec;
        fs::copy_file(fs::path(ZAN_OUTPUT_DIR) / name, planted / name, ec);
    }
    ASSERT_TRUE(fs::exists(planted / kHuxFile));
    zantest::WorkingFolder cwd(planted.path());
    platform::OverrideModuleFolder(library.path().u16string());
    EXPECT_EQ(platform::LoadComponent(u"HuxPCMac.dll"), nullptr);
    EXPECT_EQ(platform::LoadComponent(u"AuxParse1.dll"), nullptr);
    EXPECT_EQ(platform::LoadComponent(u"PuxID3Parser.dll"), nullptr);
    EXPECT_EQ(platform::ComponentSymbol(u"HuxPCMac.dll", "HuxInitCriticalSection"), nullptr);
    platform::OverrideModuleFolder(u"");
}

// ---- why an open failed ----------------------------------------------------

TEST(FileOpenError, NamesTheReason) {
    TempDir dir;
    const fs::path file = dir.Write("clip.wav", std::vector<uint8_t>(16, 1));
    fs::create_directories(dir / "folder.wav");
    struct Case {
        fs::path path;
        bool opens;
        platform::OpenError why;
    };
    for (const Case& c : {Case{file, true, platform::OpenError::None},
                          Case{dir / "missing.wav", false, platform::OpenError::NotFound},
                          Case{dir / "no-folder" / "x.wav", false, platform::OpenError::NotFound},
                          Case{dir / "folder.wav", false, platform::OpenError::NotAFile}}) {
        platform::OpenError why = platform::OpenError::Other;
        const auto opened = platform::File::Open(c.path.u16string(), platform::File::Mode::ReadShared, &why);
        EXPECT_EQ(opened != nullptr, c.opens) << c.path;
        EXPECT_EQ(why, c.why) << c.path;
    }
    EXPECT_STREQ(platform::OpenErrorText(platform::OpenError::SharingViolation),
                 "sharing violation (another program holds the file open)");
    EXPECT_STREQ(platform::OpenErrorText(platform::OpenError::AccessDenied), "access denied");
}

#if defined(_WIN32)
// Another open of the file: a writer that lets others read (a recording in
// progress) does not keep the library out; one that shares nothing does,
// and the reason says so. The MP4 write-back's read-write open shares
// reading only, so a writer already there keeps it out.
TEST(FileOpenError, SharingOnWindows) {
    TempDir dir;
    const std::wstring path = (dir / "recording.wav").wstring();
    dir.Write("recording.wav", std::vector<uint8_t>(64, 1));
    const std::u16string path16(path.begin(), path.end());

    HANDLE writer = ::CreateFileW(path.c_str(), GENERIC_WRITE, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
    ASSERT_NE(writer, INVALID_HANDLE_VALUE);
    platform::OpenError why = platform::OpenError::Other;
    auto reading = platform::File::Open(path16, platform::File::Mode::ReadShared, &why);
    EXPECT_NE(reading, nullptr);
    EXPECT_EQ(why, platform::OpenError::None);
    EXPECT_EQ(platform::File::Open(path16, platform::File::Mode::ReadWrite, &why), nullptr);
    EXPECT_EQ(why, platform::OpenError::SharingViolation);
    reading.reset();
    ::CloseHandle(writer);

    HANDLE exclusive = ::CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, OPEN_EXISTING, 0, nullptr);
    ASSERT_NE(exclusive, INVALID_HANDLE_VALUE);
    EXPECT_EQ(platform::File::Open(path16, platform::File::Mode::ReadShared, &why), nullptr);
    EXPECT_EQ(why, platform::OpenError::SharingViolation);
    EXPECT_EQ(::GetLastError(), static_cast<DWORD>(ERROR_SHARING_VIOLATION));
    ::CloseHandle(exclusive);
}
#endif

}  // namespace
}  // namespace zan
