// Win32 files: the one open of media files, their reads and the single
// write-back. Kept apart from the rest of the platform layer so that the
// command can name why the library could not open a file, with the same
// open the library makes.
#include <windows.h>

#include <string>

#include "platform/Platform.h"
#include "platform/Text.h"
#include "platform/win32/FileTimes.h"
#include "platform/win32/LongPath.h"

namespace zan::platform {
namespace {

class Win32File final : public File {
public:
    explicit Win32File(HANDLE handle) : handle_(handle) {
        // Size and times in one call, kept for the life of the handle; a
        // file system that cannot say is asked again at each question.
        known_ = ::GetFileInformationByHandle(handle_, &info_) != 0;
    }
    ~Win32File() override { ::CloseHandle(handle_); }

    bool ReadAt(uint64_t offset, void* buffer, uint32_t count, uint32_t* got) override {
        *got = 0;
        LARGE_INTEGER target;
        target.QuadPart = static_cast<LONGLONG>(offset);
        if (!::SetFilePointerEx(handle_, target, nullptr, FILE_BEGIN)) return false;
        uint32_t total = 0;
        auto* out = static_cast<unsigned char*>(buffer);
        // ReadFile may return fewer bytes than asked; ask again for the rest.
        while (total < count) {
            DWORD n = 0;
            if (!::ReadFile(handle_, out + total, count - total, &n, nullptr)) {
                *got = total;
                return total != 0;
            }
            if (n == 0) break;
            total += n;
        }
        *got = total;
        return true;
    }

    bool WriteAt(uint64_t offset, const void* buffer, uint32_t count) override {
        LARGE_INTEGER target;
        target.QuadPart = static_cast<LONGLONG>(offset);
        if (!::SetFilePointerEx(handle_, target, nullptr, FILE_BEGIN)) return false;
        DWORD written = 0;
        return ::WriteFile(handle_, buffer, count, &written, nullptr) && written == count;
    }

    // Size and time as at the open: a parse reads the file as it was then,
    // whatever another program writes meanwhile; the write-back only
    // rewrites bytes already there.
    uint64_t Size() override {
        if (known_) return (static_cast<uint64_t>(info_.nFileSizeHigh) << 32) | info_.nFileSizeLow;
        LARGE_INTEGER size;
        if (!::GetFileSizeEx(handle_, &size)) return 0;
        return static_cast<uint64_t>(size.QuadPart);
    }

    bool ModificationTime(FileTime* out) override {
        FILETIME written = info_.ftLastWriteTime;
        if (!known_ && !::GetFileTime(handle_, nullptr, nullptr, &written)) return false;
        *out = UnixTimeOf(written);
        return true;
    }

private:
    HANDLE handle_;
    BY_HANDLE_FILE_INFORMATION info_{};
    bool known_ = false;
};

bool IsFolder(const wchar_t* path) {
    const DWORD attributes = ::GetFileAttributesW(path);
    return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
}

OpenError Classify(DWORD error, const wchar_t* path) {
    switch (error) {
        case ERROR_FILE_NOT_FOUND:
        case ERROR_PATH_NOT_FOUND:
        case ERROR_BAD_NETPATH:
        case ERROR_BAD_NET_NAME:
        case ERROR_INVALID_DRIVE: return OpenError::NotFound;
        case ERROR_SHARING_VIOLATION:
        case ERROR_LOCK_VIOLATION: return OpenError::SharingViolation;
        // A folder does not open as a file and reports access denied.
        case ERROR_ACCESS_DENIED: return IsFolder(path) ? OpenError::NotAFile : OpenError::AccessDenied;
        default: return OpenError::Other;
    }
}

}  // namespace

std::string ToNativePath(std::u16string_view path) { return Utf16ToUtf8(path); }

std::unique_ptr<File> File::Open(std::u16string_view path, Mode mode, OpenError* why) {
    OpenError ignored;
    OpenError& error = why != nullptr ? *why : ignored;
    error = OpenError::None;
    if (path.empty() || path.find(u'\0') != std::u16string_view::npos) {
        error = OpenError::NotFound;
        return nullptr;
    }
    // Any length: a long path goes in the extended-length form.
    const std::wstring p = SystemPath(path);
    // Reading shares everything, so that a file another program is still
    // writing (with read sharing allowed) can be read as far as it goes,
    // and a file being read can still be renamed or deleted by its owner.
    // The write-back into an MP4 file keeps out other writers.
    const bool write = mode == Mode::ReadWrite;
    const DWORD access = write ? (GENERIC_READ | GENERIC_WRITE) : GENERIC_READ;
    const DWORD share = write ? FILE_SHARE_READ : (FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE);
    HANDLE h = ::CreateFileW(p.c_str(), access, share, nullptr, OPEN_EXISTING, 0, nullptr);
    if (h == INVALID_HANDLE_VALUE) {
        const DWORD code = ::GetLastError();
        error = Classify(code, p.c_str());
        ::SetLastError(code);  // a host may still ask for it
        return nullptr;
    }
    // Only disk files are media files: a device name such as CON, or a pipe,
    // opens too, and reading it would wait for input.
    if (::GetFileType(h) != FILE_TYPE_DISK) {
        ::CloseHandle(h);
        error = OpenError::NotAFile;
        ::SetLastError(ERROR_INVALID_HANDLE);
        return nullptr;
    }
    return std::make_unique<Win32File>(h);
}

}  // namespace zan::platform
