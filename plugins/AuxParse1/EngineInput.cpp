/*
 * Serves bytes at given offsets from memory or from a file opened read-only, behind one interface.
 * ReadRange clamps the request and loops over ReadAt, which checks the offset, keeps the counters
 * and passes the work to DoReadAt of the concrete input. OpenFileInput builds the file input for
 * the platform and gives it ownership of the open handle together with the size measured at
 * opening. Neither file variant keeps a current position, because each read carries its own
 * offset.
 */
#include "EngineInput.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <string>

#include "platform/Text.h"

#ifdef _WIN32
#include <windows.h>
#else
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace zan::mxpar {

// Requests for no bytes or past the end return before the counters change, so reads_ counts calls
// that reached DoReadAt. A failed read still counts as one, with 0 bytes.
uint32_t EngineInput::ReadAt(uint64_t offset, uint8_t* buffer, uint32_t count) {
    if (count == 0 || offset >= Size()) return 0;
    ++reads_;
    const uint32_t got = DoReadAt(offset, buffer, count);
    bytes_ += got;
    return got;
}

std::vector<uint8_t> EngineInput::ReadRange(uint64_t offset, uint32_t count) {
    const uint64_t size = Size();
    if (offset >= size) return {};
    // The minimum is never above count, so it fits 32 bits: size 100, offset 90 and count 64 give
    // 10.
    const uint32_t n = static_cast<uint32_t>(std::min<uint64_t>(count, size - offset));
    std::vector<uint8_t> bytes(n);
    uint32_t done = 0;
    while (done < n) {
        const uint32_t got = ReadAt(offset + done, bytes.data() + done, n - done);
        // DoReadAt reports an error as 0 bytes; without this exit the loop would never end.
        if (got == 0) break;
        done += got;
    }
    // Drops the zero-filled rest after a short read, so the vector's size tells how much really
    // arrived.
    bytes.resize(done);
    return bytes;
}

uint32_t MemoryInput::DoReadAt(uint64_t offset, uint8_t* buffer, uint32_t count) {
    if (offset >= size_) return 0;
    const size_t n = std::min<size_t>(count, size_ - static_cast<size_t>(offset));
    std::memcpy(buffer, data_ + offset, n);
    return static_cast<uint32_t>(n);
}

namespace {

#ifdef _WIN32
class FileInput final : public EngineInput {
public:
    explicit FileInput(HANDLE file, uint64_t size) : file_(file), size_(size) {}
    ~FileInput() override { CloseHandle(file_); }
    uint64_t Size() const override { return size_; }

protected:
    uint32_t DoReadAt(uint64_t offset, uint8_t* buffer, uint32_t count) override {
        // The offset travels in two halves: 0x100000005 becomes Offset 5 and OffsetHigh 1.
        OVERLAPPED at{};
        at.Offset = static_cast<DWORD>(offset);
        at.OffsetHigh = static_cast<DWORD>(offset >> 32);
        DWORD got = 0;
        if (!ReadFile(file_, buffer, count, &got, &at)) return 0;
        return got;
    }

private:
    HANDLE file_;
    uint64_t size_;
};
#else
class FileInput final : public EngineInput {
public:
    explicit FileInput(int fd, uint64_t size) : fd_(fd), size_(size) {}
    ~FileInput() override { ::close(fd_); }
    uint64_t Size() const override { return size_; }

protected:
    uint32_t DoReadAt(uint64_t offset, uint8_t* buffer, uint32_t count) override {
        for (;;) {
            const ssize_t got = ::pread(fd_, buffer, count, static_cast<off_t>(offset));
            if (got >= 0) return static_cast<uint32_t>(got);
            // A read interrupted by a signal is tried again; any other error becomes 0.
            if (errno != EINTR) return 0;
        }
    }

private:
    int fd_;
    uint64_t size_;
};

// The path as UTF-8 for open(); unpaired surrogates become U+FFFD.
std::string ToUtf8(const zan_char* path) { return Utf16ToUtf8(reinterpret_cast<const char16_t*>(path)); }
#endif

}  // namespace

std::unique_ptr<EngineInput> OpenFileInput(const zan_char* path) {
    if (path == nullptr || path[0] == 0) return nullptr;
#ifdef _WIN32
    HANDLE file = CreateFileW(reinterpret_cast<const wchar_t*>(path), GENERIC_READ,
                              FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL,
                              nullptr);
    if (file == INVALID_HANDLE_VALUE) return nullptr;
    LARGE_INTEGER size{};
    // Pipes and devices have no fixed size to clamp reads against. No FileInput owns the handle
    // yet, so it has to be closed here.
    if (!GetFileSizeEx(file, &size) || GetFileType(file) != FILE_TYPE_DISK) {
        CloseHandle(file);
        return nullptr;
    }
    return std::make_unique<FileInput>(file, static_cast<uint64_t>(size.QuadPart));
#else
    const int fd = ::open(ToUtf8(path).c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return nullptr;
    struct stat st {};
    // open() also succeeds on a directory with O_RDONLY, so the file type is checked separately.
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        ::close(fd);
        return nullptr;
    }
    return std::make_unique<FileInput>(fd, static_cast<uint64_t>(st.st_size));
#endif
}

}  // namespace zan::mxpar
