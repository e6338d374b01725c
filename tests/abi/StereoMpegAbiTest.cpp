// Stereoscopic H.264 transport streams through the exports: a copy of the
// output folder (library, engine, Mx_Engine/StreamSplitter) in a temporary
// folder, with the Mpg3D switch on or off in the INI beside the library,
// loaded by full path as a host does.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "abi/AbiSupport.h"

#if defined(_WIN32)
#include <windows.h>
#else
#include <dlfcn.h>
#endif

namespace {

namespace fs = zantest::fs;
using zantest::Bytes;
using zantest::TempDir;
using zantest::Utf16Path;

const fs::path kMedia = zantest::MediaDir() / "mpegstream";

// The library copied with its components, and its three exports.
class LibraryCopy {
public:
    LibraryCopy(const TempDir& dir, const char* ini) {
        fs::copy(fs::path(ZAN_OUTPUT_DIR), dir.path() / "lib", fs::copy_options::recursive);
        if (ini != nullptr) zantest::WriteText(dir.path() / "lib" / "ZanMediaInfo3D.ini", ini);
#if defined(_WIN32)
        module_ = ::LoadLibraryW((dir.path() / "lib" / "zanMediaInfo.dll").wstring().c_str());
        Bind(reinterpret_cast<void*>(::GetProcAddress(static_cast<HMODULE>(module_), "zan_GetMediaInfo")),
             reinterpret_cast<void*>(::GetProcAddress(static_cast<HMODULE>(module_), "zan_CheckMediaType")));
#else
        module_ = ::dlopen((dir.path() / "lib" / "libzanMediaInfo.so").c_str(), RTLD_NOW | RTLD_LOCAL);
        Bind(::dlsym(module_, "zan_GetMediaInfo"), ::dlsym(module_, "zan_CheckMediaType"));
#endif
    }
    ~LibraryCopy() {
#if defined(_WIN32)
        if (module_ != nullptr) ::FreeLibrary(static_cast<HMODULE>(module_));
#else
        if (module_ != nullptr) ::dlclose(module_);
#endif
    }
    bool Loaded() const { return getMediaInfo != nullptr && checkMediaType != nullptr; }

    decltype(&zan_GetMediaInfo) getMediaInfo = nullptr;
    decltype(&zan_CheckMediaType) checkMediaType = nullptr;

private:
    void Bind(void* get, void* check) {
        getMediaInfo = reinterpret_cast<decltype(&zan_GetMediaInfo)>(get);
        checkMediaType = reinterpret_cast<decltype(&zan_CheckMediaType)>(check);
    }
    void* module_ = nullptr;
};

constexpr const char* kSwitchOn = "[ZanMediaInfo]\r\nMpg3D=1\r\n";
constexpr const char* kSwitchOff = "[ZanMediaInfo]\r\nMpg3D=0\r\n";

// A real M2TS file whose PMT also lists an MVC dependent view (stream type
// 0x20) on an unused PID: the section grows by one 5-byte entry before the
// CRC (recomputed), into the packet's stuffing.
uint32_t Crc32Mpeg(const uint8_t* p, size_t n) {
    uint32_t crc = 0xFFFFFFFF;
    for (size_t i = 0; i < n; ++i) {
        crc ^= uint32_t{p[i]} << 24;
        for (int k = 0; k < 8; ++k) crc = (crc & 0x80000000) ? (crc << 1) ^ 0x04C11DB7 : crc << 1;
    }
    return crc;
}

Bytes WithMvcStreamType(const fs::path& m2ts) {
    std::vector<uint8_t> b = zantest::ReadFile(m2ts);
    // 192-byte packets: a 4-byte time code, then the 188-byte packet. The
    // PAT's first program names the PMT's PID.
    uint32_t pmtPid = 0x2000;
    for (size_t at = 4; at + 188 <= b.size(); at += 192) {
        const uint16_t pid = static_cast<uint16_t>(((b[at + 1] & 0x1F) << 8) | b[at + 2]);
        if (b[at] != 0x47 || (b[at + 1] & 0x40) == 0) continue;
        if (pid == 0 && pmtPid == 0x2000) {
            const size_t pat = at + 5 + b[at + 4];
            pmtPid = ((b[pat + 10] & 0x1F) << 8) | b[pat + 11];
            continue;
        }
        if (pid != pmtPid) continue;
        const size_t section = at + 5 + b[at + 4];  // after the pointer field
        const size_t length = ((b[section + 1] & 0x0F) << 8) | b[section + 2];
        const size_t crcAt = section + 3 + length - 4;
        const uint8_t entry[5] = {0x20, 0xE1, 0x12, 0xF0, 0x00};  // PID 0x112
        b.insert(b.begin() + static_cast<std::ptrdiff_t>(crcAt), entry, entry + 5);
        b.erase(b.begin() + static_cast<std::ptrdiff_t>(crcAt + 5 + 4), b.begin() + static_cast<std::ptrdiff_t>(crcAt + 5 + 4 + 5));
        const size_t newLength = length + 5;
        b[section + 1] = static_cast<uint8_t>((b[section + 1] & 0xF0) | (newLength >> 8));
        b[section + 2] = static_cast<uint8_t>(newLength & 0xFF);
        const uint32_t crc = Crc32Mpeg(&b[section], 3 + newLength - 4);
        for (int k = 0; k < 4; ++k) b[crcAt + 5 + k] = static_cast<uint8_t>(crc >> (24 - 8 * k));
        break;
    }
    Bytes out;
    for (uint8_t v : b) out.U8(v);
    return out;
}

struct StereoFile {
    const char* name;
    uint32_t layout;  // 0: not stereoscopic
    uint32_t value;   // splitter value (frame packing content interpretation)
};

class StereoMpegAbi : public ::testing::TestWithParam<StereoFile> {
protected:
    fs::path FilePath(const TempDir& dir) {
        const std::string name = GetParam().name;
        if (name == "mvc.m2ts") {
            return dir.Write(name, WithMvcStreamType(kMedia / "h264_ac3.m2ts"));
        }
        return kMedia / name;
    }
};

TEST_P(StereoMpegAbi, SwitchOnReportsTheLayout) {
    const StereoFile& f = GetParam();
    TempDir dir;
    LibraryCopy lib(dir, kSwitchOn);
    ASSERT_TRUE(lib.Loaded());
    const Utf16Path path(FilePath(dir));
    IMediaInfo* raw = nullptr;
    const int code = lib.getMediaInfo(path.z(), &raw);
    ASSERT_NE(raw, nullptr);
    zantest::LastRef<IMediaInfo> info(raw);
    uint32_t count = 0;
    info->GetStreamCount(&count);
    EXPECT_GE(count, 1u);
    EXPECT_EQ(zantest::AttrU32(*info.get(), 216), f.layout != 0 ? 1u : 0u);
    EXPECT_EQ(zantest::AttrU32(*info.get(), 218), f.value);
    if (f.layout == 0) {
        EXPECT_EQ(code, 513);
        EXPECT_FALSE(zantest::HasAttr(*info.get(), 24));
        EXPECT_EQ(lib.checkMediaType(path.z()), 513);
        return;
    }
    EXPECT_EQ(code, 2049);
    EXPECT_EQ(zantest::AttrU32(*info.get(), 24), f.layout);
    EXPECT_EQ(zantest::AttrU16(*info.get(), 25), 160u);
    EXPECT_EQ(zantest::AttrU16(*info.get(), 26), 120u);
    EXPECT_EQ(lib.checkMediaType(path.z()), 2049);
}

TEST_P(StereoMpegAbi, SwitchOffKeepsTheOrdinaryAnswer) {
    const StereoFile& f = GetParam();
    for (const char* ini : {kSwitchOff, static_cast<const char*>(nullptr)}) {
        TempDir dir;
        LibraryCopy lib(dir, ini);
        ASSERT_TRUE(lib.Loaded());
        const Utf16Path path(FilePath(dir));
        IMediaInfo* raw = nullptr;
        EXPECT_EQ(lib.getMediaInfo(path.z(), &raw), 513);
        ASSERT_NE(raw, nullptr);
        zantest::LastRef<IMediaInfo> info(raw);
        EXPECT_EQ(zantest::AttrU32(*info.get(), 216), f.layout != 0 ? 1u : 0u);
        EXPECT_EQ(zantest::AttrU32(*info.get(), 218), f.value);
        EXPECT_FALSE(zantest::HasAttr(*info.get(), 24));
        EXPECT_EQ(lib.checkMediaType(path.z()), 513);
    }
}

INSTANTIATE_TEST_SUITE_P(Files, StereoMpegAbi,
                         ::testing::Values(StereoFile{"h264_sbs.m2ts", 16, 1}, StereoFile{"h264_tab.mts", 18, 1},
                                           StereoFile{"mvc.m2ts", 6, 0}, StereoFile{"h264_ac3.m2ts", 0, 0}),
                         [](const auto& info) {
                             std::string n = info.param.name;
                             for (char& c : n) if (c == '.') c = '_';
                             return n;
                         });

// A transport stream named .ts is not asked: the switch on changes nothing.
// Without the splitter beside the library, an M2TS file keeps its streams.
TEST(StereoMpegAbiNames, TsNameOrMissingSplitterGivesTheOrdinaryAnswer) {
    TempDir dir;
    LibraryCopy lib(dir, kSwitchOn);
    ASSERT_TRUE(lib.Loaded());
    IMediaInfo* raw = nullptr;
    EXPECT_EQ(lib.getMediaInfo(Utf16Path(kMedia / "h264_sbs.ts").z(), &raw), 513);
    ASSERT_NE(raw, nullptr);
    EXPECT_FALSE(zantest::HasAttr(*raw, 216));
    raw->Release();

    fs::remove_all(dir.path() / "lib" / "Mx_Engine");
    raw = nullptr;
    EXPECT_EQ(lib.getMediaInfo(Utf16Path(kMedia / "h264_sbs.m2ts").z(), &raw), 513);
    ASSERT_NE(raw, nullptr);
    uint32_t count = 0;
    raw->GetStreamCount(&count);
    EXPECT_EQ(count, 2u);
    EXPECT_FALSE(zantest::HasAttr(*raw, 216));
    raw->Release();
}

}  // namespace
