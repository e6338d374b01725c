// The floor of describing a folder: what any program that looks at each
// file's head and tail must pay at least. It walks the folders it is given
// as the command does (recursively, regular files only) and, for each file,
// opens it, reads 64 KiB at its head and 64 KiB at its tail (at offset 0
// and at size - 64 KiB, or 0 for a smaller file) and closes it.
//
//     read_floor DIR...        # prints the file count and the bytes read
//
// Used by bench/media_bench.py beside the command and the other tools.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <system_error>
#include <vector>

namespace {

constexpr size_t kWindow = 64 * 1024;

uint64_t ReadHeadAndTail(const char* path, unsigned char* buffer) {
    const int fd = ::open(path, O_RDONLY | O_CLOEXEC);
    if (fd < 0) return 0;
    uint64_t bytes = 0;
    struct stat st {};
    if (::fstat(fd, &st) == 0) {
        const off_t tail = st.st_size > static_cast<off_t>(kWindow) ? st.st_size - static_cast<off_t>(kWindow) : 0;
        const ssize_t head = ::pread(fd, buffer, kWindow, 0);
        const ssize_t end = ::pread(fd, buffer, kWindow, tail);
        bytes = static_cast<uint64_t>(head > 0 ? head : 0) + static_cast<uint64_t>(end > 0 ? end : 0);
    }
    ::close(fd);
    return bytes;
}

}  // namespace

int main(int argc, char** argv) {
    std::vector<unsigned char> buffer(kWindow);
    uint64_t files = 0;
    uint64_t bytes = 0;
    for (int i = 1; i < argc; ++i) {
        std::error_code ec;
        for (std::filesystem::recursive_directory_iterator it(argv[i], ec), end; !ec && it != end; it.increment(ec)) {
            if (!it->is_regular_file(ec)) continue;
            bytes += ReadHeadAndTail(it->path().c_str(), buffer.data());
            ++files;
        }
    }
    std::printf("%llu files, %llu bytes\n", static_cast<unsigned long long>(files),
                static_cast<unsigned long long>(bytes));
    return 0;
}
