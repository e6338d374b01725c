// POSIX files: the one open of media files, their reads and the single
// write-back. Kept apart from the rest of the platform layer so that the
// command can name why the library could not open a file, with the same
// open the library makes.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "platform/Platform.h"
#include "platform/Text.h"

namespace zan::platform {
namespace {

class PosixFile final : public File {
public:
    explicit PosixFile(int fd) : fd_(fd) {}
    ~PosixFile() override { ::close(fd_); }

    bool ReadAt(uint64_t offset, void* buffer, uint32_t count, uint32_t* got) override {
        uint32_t total = 0;
        auto* out = static_cast<unsigned char*>(buffer);
        while (total < count) {
            const ssize_t n = ::pread(fd_, out + total, count - total, static_cast<off_t>(offset + total));
            if (n < 0) {
                if (errno == EINTR) continue;
                *got = total;
                return false;
            }
            if (n == 0) break;
            total += static_cast<uint32_t>(n);
        }
        *got = total;
        return true;
    }

    bool WriteAt(uint64_t offset, const void* buffer, uint32_t count) override {
        uint32_t total = 0;
        const auto* in = static_cast<const unsigned char*>(buffer);
        while (total < count) {
            const ssize_t n = ::pwrite(fd_, in + total, count - total, static_cast<off_t>(offset + total));
            if (n < 0 && errno == EINTR) continue;
            if (n <= 0) return false;
            total += static_cast<uint32_t>(n);
        }
        return true;
    }

    uint64_t Size() override {
        struct stat st {};
        if (::fstat(fd_, &st) != 0) return 0;
        return static_cast<uint64_t>(st.st_size);
    }

    bool ModificationTime(FileTime* out) override {
        struct stat st {};
        if (::fstat(fd_, &st) != 0) return false;
        out->seconds = static_cast<int64_t>(st.st_mtim.tv_sec);
        out->microseconds = static_cast<uint32_t>(st.st_mtim.tv_nsec / 1000);
        return true;
    }

private:
    int fd_;
};

OpenError Classify(int error) {
    switch (error) {
        case ENOENT:
        case ENOTDIR:
        case ENAMETOOLONG:
        case ELOOP: return OpenError::NotFound;
        case EACCES:
        case EPERM: return OpenError::AccessDenied;
        case EISDIR: return OpenError::NotAFile;
        default: return OpenError::Other;
    }
}

}  // namespace

std::string ToNativePath(std::u16string_view path) { return Utf16ToNativeName(path); }

std::unique_ptr<File> File::Open(std::u16string_view path, Mode mode, OpenError* why) {
    OpenError ignored;
    OpenError& error = why != nullptr ? *why : ignored;
    error = OpenError::None;
    if (path.empty() || path.find(u'\0') != std::u16string_view::npos) {
        error = OpenError::NotFound;
        return nullptr;
    }
    const std::string native = ToNativePath(path);
    // Only regular files are media files; a folder opens on POSIX but not on
    // Windows. Anything else is refused before it is opened: opening a FIFO
    // waits for a writer, and opening a device may act on it.
    struct stat st {};
    if (::stat(native.c_str(), &st) != 0) {
        error = Classify(errno);
        return nullptr;
    }
    if (!S_ISREG(st.st_mode)) {
        error = OpenError::NotAFile;
        return nullptr;
    }
    // O_NONBLOCK keeps the open from waiting should the name have been
    // replaced by a FIFO in between; it is cleared again below.
    const int flags = (mode == Mode::ReadWrite ? O_RDWR : O_RDONLY) | O_CLOEXEC | O_NOCTTY | O_NONBLOCK;
    const int fd = ::open(native.c_str(), flags);
    if (fd < 0) {
        error = Classify(errno);
        return nullptr;
    }
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        ::close(fd);
        error = OpenError::NotAFile;
        return nullptr;
    }
    const int status = ::fcntl(fd, F_GETFL);
    if (status != -1) ::fcntl(fd, F_SETFL, status & ~O_NONBLOCK);
    return std::make_unique<PosixFile>(fd);
}

}  // namespace zan::platform
