// Helpers shared by the benchmark programs.
#pragma once

#include <chrono>
#include <filesystem>
#include <string>

namespace zanbench {

// A folder for the files one program makes, removed when it ends.
struct BenchDir {
    std::filesystem::path path;
    explicit BenchDir(const std::string& prefix) {
        const auto stamp = std::chrono::steady_clock::now().time_since_epoch().count();
        path = std::filesystem::temp_directory_path() / (prefix + std::to_string(stamp));
        std::filesystem::create_directories(path);
    }
    ~BenchDir() {
        std::error_code ec;
        std::filesystem::remove_all(path, ec);
    }
    BenchDir(const BenchDir&) = delete;
    BenchDir& operator=(const BenchDir&) = delete;
};

}  // namespace zanbench
