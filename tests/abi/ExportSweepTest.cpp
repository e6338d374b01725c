// Damaged copies of every test file through the three exports, with every
// getter called on what comes back: no crash, no hang, no leak (the
// sanitizer builds run this too), and the file is never written.
#include <gtest/gtest.h>

#include <chrono>
#include <string>

#include "abi/AbiSupport.h"
#include "common/MediaFiles.h"

namespace zantest {
namespace {

constexpr auto kTimeBudget = std::chrono::seconds(10);

// Every slot a host may call, on every interface of the object.
void CallEveryGetter(IInfoAttributes* attrs) {
    IMediaInfo* media = nullptr;
    ASSERT_EQ(attrs->QueryInterface(&ZAN_IID_IMediaInfo, reinterpret_cast<void**>(&media)), ZAN_OK);
    IInfoObject* root = nullptr;
    ASSERT_EQ(attrs->QueryInterface(&ZAN_IID_IInfoObject, reinterpret_cast<void**>(&root)), ZAN_OK);
    uint32_t count = 0, ms = 0;
    media->GetStreamCount(&count);
    media->GetDuration(&ms);
    EXPECT_EQ(attrs->GetDurationMs(), ms);
    const uint32_t formats = attrs->GetFormatCount();
    for (uint32_t i = 0; i <= count || i <= formats; ++i) {
        ZanStreamInfo info{};
        ZanStreamFormat format{};
        media->GetStreamInfo(i, &info);
        if (attrs->GetStreamFormat(i, &format) == ZAN_OK) {
            zan_char name[80];
            attrs->GetCodecName(format.codecId, name, 80);
        }
    }
    for (uint32_t key = 0; key < 1024; ++key) {
        uint32_t type = 0, size = 0;
        void* data = nullptr;
        if (attrs->GetItem(key, &type, &data, &size) == ZAN_OK && data != nullptr && size > 0) {
            // Touch the value's last byte: the size must describe real memory.
            const size_t bytes = type == ZAN_ATTR_STRING ? size * sizeof(zan_char) : type == ZAN_ATTR_BLOB ? size : 1;
            volatile uint8_t last = static_cast<const uint8_t*>(data)[bytes - 1];
            (void)last;
        }
    }
    root->Release();
    media->Release();
}

class ExportSweep : public ::testing::TestWithParam<fs::path> {};

TEST_P(ExportSweep, DamagedCopiesThroughTheExports) {
    const std::vector<uint8_t> whole = ReadBytes(GetParam(), 256 * 1024);
    ASSERT_FALSE(whole.empty());
    TempDir dir;
    // Under its own extension, where the file's own parser runs first.
    const std::string ext = GetParam().extension().string();
    uint32_t seed = 7;
    for (char c : GetParam().filename().string()) seed = seed * 31 + static_cast<uint8_t>(c);
    size_t i = 0;
    for (const auto& damaged : DamagedVersions(whole, seed, 8, 8)) {
        const fs::path path = dir.Write("v" + std::to_string(i++) + ext, damaged);
        const Utf16Path wide(path);
        const auto start = std::chrono::steady_clock::now();
        void* out = nullptr;
        zan_GetMediaInfo2(wide.z(), &ZAN_IID_IInfoAttributes, &out);
        if (out != nullptr) {
            auto* attrs = static_cast<IInfoAttributes*>(out);
            CallEveryGetter(attrs);
            EXPECT_EQ(attrs->Release(), 0u);
        }
        zan_CheckMediaType(wide.z());
        EXPECT_LT(std::chrono::steady_clock::now() - start, kTimeBudget) << path;
        EXPECT_EQ(ReadBytes(path), damaged) << "the library wrote into " << path;
    }
}

INSTANTIATE_TEST_SUITE_P(Media, ExportSweep, ::testing::ValuesIn(MediaFiles(zantest::MediaDir())),
                         [](const auto& info) {
                             std::string n = fs::relative(info.param, zantest::MediaDir()).string();
                             for (char& c : n) {
                                 if (!std::isalnum(static_cast<unsigned char>(c))) c = '_';
                             }
                             return n;
                         });

}  // namespace
}  // namespace zantest
