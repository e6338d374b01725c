// Where the tests find things and where they write: the bundled media
// files, the build's output folder (the library and its components), the
// folder of misbehaving test components, and a fresh temporary folder per
// test. Uses only the standard library and GoogleTest, so every test
// program (unit, ABI, sweep) can use it.
#pragma once

#include <gtest/gtest.h>

#include <atomic>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <string_view>
#include <vector>

#if !defined(_WIN32)
#include <unistd.h>
#endif

namespace zantest {

namespace fs = std::filesystem;

// tests/media, or a file under it: MediaFile("mp4/opus.mp4").
#if defined(ZAN_TEST_MEDIA_DIR)
inline fs::path MediaDir() { return fs::path(ZAN_TEST_MEDIA_DIR); }
inline fs::path MediaFile(std::string_view relative) { return MediaDir() / fs::path(relative); }
#endif

// The build's output folder: the library, its components and the INI files.
#if defined(ZAN_OUTPUT_DIR)
inline fs::path OutputDir() { return fs::path(ZAN_OUTPUT_DIR); }
#endif

// The test components (build/<preset>/test_plugins), each in a folder that
// stands in for the library's.
#if defined(ZAN_TEST_PLUGINS_DIR)
inline fs::path TestPluginsDir() { return fs::path(ZAN_TEST_PLUGINS_DIR); }
#endif

inline std::u16string U16(const fs::path& p) { return p.u16string(); }
inline std::u16string Ascii16(std::string_view ascii) { return std::u16string(ascii.begin(), ascii.end()); }

inline void WriteFile(const fs::path& p, const std::vector<uint8_t>& bytes) {
    std::ofstream out(p, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    ASSERT_TRUE(out.good()) << p;
}

inline void WriteText(const fs::path& p, std::string_view text) {
    WriteFile(p, std::vector<uint8_t>(text.begin(), text.end()));
}

inline std::vector<uint8_t> ReadFile(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// A fresh folder for one test, named after it, removed with its contents.
class TempDir {
public:
    TempDir() {
        static std::atomic<unsigned> counter{0};
        const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
        std::string name = info != nullptr ? std::string(info->test_suite_name()) + "." + info->name() : "zan";
        for (char& c : name) {
            if (c == '/' || c == '\\' || c == ' ') c = '_';
        }
#if defined(_WIN32)
        const long pid = 0;
#else
        const long pid = static_cast<long>(::getpid());
#endif
        root_ = fs::temp_directory_path() /
                ("zan-" + name + "-" + std::to_string(pid) + "-" + std::to_string(counter++));
        fs::remove_all(root_);
        fs::create_directories(root_);
    }
    ~TempDir() {
        std::error_code ec;
        // Give back permissions taken away by a test so the folder can go.
        for (auto it = fs::recursive_directory_iterator(root_, ec); !ec && it != fs::recursive_directory_iterator();
             it.increment(ec)) {
            fs::permissions(it->path(), fs::perms::owner_all, fs::perm_options::add, ec);
        }
        fs::remove_all(root_, ec);
    }
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;

    const fs::path& path() const { return root_; }
    // name is UTF-8.
    fs::path operator/(std::string_view name) const {
        return root_ / fs::path(std::u8string(name.begin(), name.end()));
    }

    fs::path Write(std::string_view name, const std::vector<uint8_t>& bytes) const {
        const fs::path p = *this / name;
        WriteFile(p, bytes);
        return p;
    }
    fs::path WriteText(std::string_view name, std::string_view text) const {
        const fs::path p = *this / name;
        zantest::WriteText(p, text);
        return p;
    }
    // A large file of `size` bytes that costs almost no disk: the parts
    // written at their offsets (in ascending order, not overlapping), the
    // rest a hole, as `truncate -s` makes one. The file is extended to
    // each part's offset before the part is appended, so no zeros are
    // written. Empty path when the file system cannot make it that large
    // (the test skips then).
    struct Part {
        uint64_t at;
        std::vector<uint8_t> bytes;
    };
    fs::path WriteSparse(std::string_view name, uint64_t size, const std::vector<Part>& parts) const {
        const fs::path p = *this / name;
        WriteFile(p, {});
        std::error_code ec;
        for (const Part& part : parts) {
            const uint64_t end = fs::file_size(p, ec);
            if (ec) return {};
            if (part.at < end) {
                ADD_FAILURE() << p << ": part at " << part.at << " before the end " << end;
                return {};
            }
            if (part.at > end) fs::resize_file(p, part.at, ec);
            if (ec) return {};
            std::ofstream out(p, std::ios::binary | std::ios::app);
            out.write(reinterpret_cast<const char*>(part.bytes.data()), static_cast<std::streamsize>(part.bytes.size()));
            if (!out.good()) return {};
        }
        if (size > fs::file_size(p, ec) && !ec) fs::resize_file(p, size, ec);
        return ec ? fs::path() : p;
    }
    // The same with one part at the start.
    fs::path WriteSparse(std::string_view name, const std::vector<uint8_t>& head, uint64_t size) const {
        return WriteSparse(name, size, {{0, head}});
    }

    // A copy of an existing file under a new name in this folder.
    fs::path Copy(const fs::path& from, std::string_view name) const {
        const fs::path p = *this / name;
        fs::copy_file(from, p, fs::copy_options::overwrite_existing);
        return p;
    }

private:
    fs::path root_;
};

inline bool RunningAsRoot() {
#if defined(_WIN32)
    return false;
#else
    return ::geteuid() == 0;
#endif
}

// Changes the working folder for one scope.
class WorkingFolder {
public:
    explicit WorkingFolder(const fs::path& p) : saved_(fs::current_path()) { fs::current_path(p); }
    ~WorkingFolder() { fs::current_path(saved_); }
    WorkingFolder(const WorkingFolder&) = delete;
    WorkingFolder& operator=(const WorkingFolder&) = delete;

private:
    fs::path saved_;
};

}  // namespace zantest
