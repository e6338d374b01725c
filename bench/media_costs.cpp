// Time per file of describing it (zan_DescribeJson, as the command's
// --json does) and of the floor (open, 64 KiB at the head and at the tail,
// close), in one process, so that neither start-up nor the first load of a
// component counts. Every file is timed ROUNDS times, the two in turn, and
// the median of each is printed:
//
//     media_costs [--rounds N] DIR...     # one line per file:
//     <floor ns> <describe ns> <code> <path>
//
// The first round of every file is left out of the medians: it loads the
// components the file needs. Used by bench/media_bench.py.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <system_error>
#include <vector>

#include "zanMediaInfo.h"

namespace {

constexpr size_t kWindow = 64 * 1024;

void ReadHeadAndTail(const char* path, unsigned char* buffer) {
    const int fd = ::open(path, O_RDONLY | O_CLOEXEC);
    if (fd < 0) return;
    struct stat st {};
    if (::fstat(fd, &st) == 0) {
        const off_t tail = st.st_size > static_cast<off_t>(kWindow) ? st.st_size - static_cast<off_t>(kWindow) : 0;
        if (::pread(fd, buffer, kWindow, 0) < 0 || ::pread(fd, buffer, kWindow, tail) < 0) std::fputs("", stderr);
    }
    ::close(fd);
}

std::basic_string<zan_char> Wide(const std::string& utf8) {
    // Test folders hold ASCII names.
    return std::basic_string<zan_char>(utf8.begin(), utf8.end());
}

uint64_t Median(std::vector<uint64_t>& v) {
    std::sort(v.begin(), v.end());
    return v.empty() ? 0 : v[v.size() / 2];
}

}  // namespace

int main(int argc, char** argv) {
    int rounds = 21;
    std::vector<std::string> files;
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--rounds") == 0 && i + 1 < argc) {
            rounds = std::max(2, std::atoi(argv[++i]));
            continue;
        }
        std::error_code ec;
        for (std::filesystem::recursive_directory_iterator it(argv[i], ec), end; !ec && it != end; it.increment(ec)) {
            if (it->is_regular_file(ec)) files.push_back(it->path().string());
        }
    }
    std::sort(files.begin(), files.end());
    std::vector<unsigned char> window(kWindow);
    std::vector<char> json(1 << 20);
    using Clock = std::chrono::steady_clock;
    auto ns = [](Clock::time_point a, Clock::time_point b) {
        return static_cast<uint64_t>(std::chrono::duration_cast<std::chrono::nanoseconds>(b - a).count());
    };
    for (const std::string& file : files) {
        const std::basic_string<zan_char> path = Wide(file);
        std::vector<uint64_t> floor, describe;
        int code = 0;
        for (int r = 0; r < rounds; ++r) {
            const auto t0 = Clock::now();
            ReadHeadAndTail(file.c_str(), window.data());
            const auto t1 = Clock::now();
            uint32_t length = 0;
            code = zan_DescribeJson(path.c_str(), json.data(), static_cast<uint32_t>(json.size()), &length);
            const auto t2 = Clock::now();
            if (r == 0) continue;
            floor.push_back(ns(t0, t1));
            describe.push_back(ns(t1, t2));
        }
        std::printf("%llu %llu %d %s\n", static_cast<unsigned long long>(Median(floor)),
                    static_cast<unsigned long long>(Median(describe)), code, file.c_str());
    }
    return 0;
}
