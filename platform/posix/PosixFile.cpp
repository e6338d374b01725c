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
    // st: the file's status as fstat gave it at the open.
    PosixFile(int fd, const struct stat& st) : fd_(fd), st_(st) {}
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

    // Size and time as at the open (the status the open took): a parse
    // reads the file as it was then, whatever another program writes
    // meanwhile; the write-back only rewrites bytes already there.
    uint64_t Size() override { return static_cast<uint64_t>(st_.st_size); }

    bool ModificationTime(FileTime* out) override {
        out->seconds = static_cast<int64_t>(st_.st_mtim.tv_sec);
        out->microseconds = static_cast<uint32_t>(st_.st_mtim.tv_nsec / 1000);
        return true;
    }

private:
    int fd_;
    struct stat st_;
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
    // replaced by a FIFO in between. It stays set: reads and writes of a
    // regular file never wait for data and ignore it, and clearing it would
    // cost two more calls per file.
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
    return std::make_unique<PosixFile>(fd, st);
}

}  // namespace zan::platform
