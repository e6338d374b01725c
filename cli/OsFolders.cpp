/*
 * Lists one folder at a time for the walk, sorts its entries into kinds, and looks up single
 * files: their size and modification time, and whether standard output writes to them. The Windows
 * and POSIX branches define the same three public functions, so a change of behaviour in one
 * usually needs its twin in the other. ReadFolder passes each name but "." and ".." to Classify,
 * which looks through a link only to learn what its target is. Entries stay in the order the
 * system lists them. The folder's identity comes from the file system and not from its path, so
 * two routes to one folder give the same id.
 */
#include "OsFolders.h"

#include <cstring>

#if defined(_WIN32)
#include <windows.h>

#include "platform/win32/FileTimes.h"
#include "platform/win32/LongPath.h"
#else
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#endif

namespace zmi {
namespace fs = std::filesystem;

#if defined(_WIN32)
namespace {

// The reparse tag of the socket files of AF_UNIX (not in every SDK).
constexpr DWORD kReparseTagUnixSocket = 0x80000023;

// wchar_t has 16 bits on Windows, so the units carry over one to one into the string type that the
// platform helper takes.
std::wstring SystemPath(const fs::path& path) {
    const std::wstring& wide = path.native();
    return zan::platform::SystemPath(std::u16string(wide.begin(), wide.end()));
}

// The wording is for folders, as ReadFolder is the caller. A code without its own text keeps its
// number, as in "system error 1450".
std::string ErrorText(DWORD error) {
    switch (error) {
        case ERROR_ACCESS_DENIED: return "access denied";
        case ERROR_FILE_NOT_FOUND:
        case ERROR_PATH_NOT_FOUND: return "no such folder";
        case ERROR_DIRECTORY: return "not a folder";
        case ERROR_FILENAME_EXCED_RANGE: return "name too long";
        case ERROR_CANT_RESOLVE_FILENAME: return "too many levels of links";
        case ERROR_NOT_READY: return "the drive is not ready";
        case ERROR_BAD_NETPATH:
        case ERROR_NETNAME_DELETED: return "the network path is not reachable";
        default: return "system error " + std::to_string(error);
    }
}

// Opens a file or folder for its attributes only, through links.
HANDLE OpenForAttributes(const fs::path& path) {
    // FILE_FLAG_BACKUP_SEMANTICS is what lets CreateFileW open a folder. Without
    // FILE_FLAG_OPEN_REPARSE_POINT the handle is the link's target, and the full sharing mode
    // leaves other programs free to write, rename or delete meanwhile.
    return ::CreateFileW(SystemPath(path).c_str(), FILE_READ_ATTRIBUTES,
                         FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr, OPEN_EXISTING,
                         FILE_FLAG_BACKUP_SEMANTICS, nullptr);
}

// Takes over the handle and closes it, whether or not the query succeeds. An invalid handle just
// gives false, so the result of OpenForAttributes can be passed straight in. *info may be read
// only after true.
bool Identity(HANDLE handle, BY_HANDLE_FILE_INFORMATION* info) {
    const bool ok = handle != INVALID_HANDLE_VALUE && ::GetFileInformationByHandle(handle, info) != 0;
    if (handle != INVALID_HANDLE_VALUE) ::CloseHandle(handle);
    return ok;
}

// A symbolic link or junction: what its target is.
EntryKind LinkTarget(const fs::path& path) {
    const HANDLE handle = OpenForAttributes(path);
    if (handle == INVALID_HANDLE_VALUE) {
        switch (::GetLastError()) {
            case ERROR_FILE_NOT_FOUND:
            case ERROR_PATH_NOT_FOUND:
            case ERROR_INVALID_NAME: return EntryKind::DanglingLink;
            case ERROR_CANT_RESOLVE_FILENAME: return EntryKind::LinkLoop;
            // Anything else the library's own open will name.
            default: return EntryKind::File;
        }
    }
    BY_HANDLE_FILE_INFORMATION info;
    // The handle is closed from here on. A target that opens but cannot be queried counts as a
    // file.
    if (!Identity(handle, &info)) return EntryKind::File;
    return (info.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0 ? EntryKind::FolderLink : EntryKind::File;
}

// The reparse test comes first because a link to a folder carries the directory attribute too, and
// the test at the end would make it a plain Folder instead of a FolderLink.
FolderEntry Classify(const fs::path& folder, const WIN32_FIND_DATAW& data) {
    FolderEntry entry;
    entry.name = data.cFileName;
    const DWORD attributes = data.dwFileAttributes;
    if ((attributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0) {
        // dwReserved0 holds the reparse tag. Symbolic links and junctions
        // lead elsewhere; other tags (deduplicated, cloud or compressed
        // files) are the files and folders they look like.
        const DWORD tag = data.dwReserved0;
        if (tag == IO_REPARSE_TAG_SYMLINK || tag == IO_REPARSE_TAG_MOUNT_POINT) {
            entry.kind = LinkTarget(folder / entry.name);
            return entry;
        }
        if (tag == kReparseTagUnixSocket) {
            entry.kind = EntryKind::Special;
            entry.what = "socket";
            return entry;
        }
    }
    if ((attributes & FILE_ATTRIBUTE_DEVICE) != 0) {
        entry.kind = EntryKind::Special;
        entry.what = "device";
    } else {
        entry.kind = (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0 ? EntryKind::Folder : EntryKind::File;
    }
    return entry;
}

// Matches exactly "." and "..", so ".git" and "..." are kept. Each character is read only after
// the one before it proved not to be the terminator.
bool IsDotName(const wchar_t* name) { return name[0] == L'.' && (name[1] == 0 || (name[1] == L'.' && name[2] == 0)); }

void StampTime(const FILETIME& written, FileStamp* stamp) {
    const zan::platform::FileTime time = zan::platform::UnixTimeOf(written);
    stamp->seconds = time.seconds;
    stamp->microseconds = time.microseconds;
}

}  // namespace

// False means the listing failed, perhaps midway, and *entries may then hold the names read so
// far. Failing to get the identity is no error: the result is still true and id->known is not set.
bool ReadFolder(const fs::path& folder, std::vector<FolderEntry>* entries, FolderId* id, std::string* error) {
    entries->clear();
    *id = FolderId{};
    WIN32_FIND_DATAW data;
    // FindExInfoBasic leaves out the short 8.3 names, which nothing here uses, and the large fetch
    // asks for more entries per query.
    const HANDLE find = ::FindFirstFileExW(SystemPath(folder / L"*").c_str(), FindExInfoBasic, &data,
                                           FindExSearchNameMatch, nullptr, FIND_FIRST_EX_LARGE_FETCH);
    if (find == INVALID_HANDLE_VALUE) {
        const DWORD why = ::GetLastError();
        // The root of an empty drive lists nothing at all, not even ".".
        if (why != ERROR_FILE_NOT_FOUND) {
            *error = ErrorText(why);
            return false;
        }
    } else {
        // The opening call has already filled data with the first entry, so it is handled before
        // the next one is asked for.
        do {
            if (!IsDotName(data.cFileName)) entries->push_back(Classify(folder, data));
        } while (::FindNextFileW(find, &data));
        // FindNextFileW returns zero both at the end and on an error, and only this code tells
        // them apart. It is read before FindClose, which could replace it.
        const DWORD why = ::GetLastError();
        ::FindClose(find);
        if (why != ERROR_NO_MORE_FILES) {
            *error = ErrorText(why);
            return false;
        }
    }
    BY_HANDLE_FILE_INFORMATION info;
    if (Identity(OpenForAttributes(folder), &info)) {
        id->device = info.dwVolumeSerialNumber;
        // The cast must come before the shift, since moving a 32-bit value by 32 is undefined.
        // High 1 and low 2 give 0x100000002.
        id->node = (static_cast<uint64_t>(info.nFileIndexHigh) << 32) | info.nFileIndexLow;
        id->known = true;
    }
    return true;
}

// Returns false for folders, devices and whatever cannot be queried, and leaves *stamp untouched
// then.
bool ReadFileStamp(const fs::path& file, FileStamp* stamp) {
    WIN32_FILE_ATTRIBUTE_DATA data;
    if (!::GetFileAttributesExW(SystemPath(file).c_str(), GetFileExInfoStandard, &data)) return false;
    if ((data.dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0) {
        // A link's own attributes are not its target's: ask the target.
        BY_HANDLE_FILE_INFORMATION info;
        if (!Identity(OpenForAttributes(file), &info)) return false;
        // The target's values overwrite the link's in data, so the test and the conversions below
        // serve both cases, and a link to a folder is refused too.
        data.dwFileAttributes = info.dwFileAttributes;
        data.nFileSizeHigh = info.nFileSizeHigh;
        data.nFileSizeLow = info.nFileSizeLow;
        data.ftLastWriteTime = info.ftLastWriteTime;
    }
    if ((data.dwFileAttributes & (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_DEVICE)) != 0) return false;
    stamp->size = (static_cast<uint64_t>(data.nFileSizeHigh) << 32) | data.nFileSizeLow;
    StampTime(data.ftLastWriteTime, stamp);
    return true;
}

bool IsStandardOutput(const fs::path& file) {
    BY_HANDLE_FILE_INFORMATION out;
    BY_HANDLE_FILE_INFORMATION other;
    const HANDLE handle = ::GetStdHandle(STD_OUTPUT_HANDLE);
    // Consoles and pipes are not disk files and cannot match. This handle belongs to the process,
    // so it is queried directly: Identity would close standard output.
    if (handle == INVALID_HANDLE_VALUE || handle == nullptr || ::GetFileType(handle) != FILE_TYPE_DISK ||
        !::GetFileInformationByHandle(handle, &out)) {
        return false;
    }
    // A file index is unique only within its volume, hence the serial number is compared as well.
    return Identity(OpenForAttributes(file), &other) && out.dwVolumeSerialNumber == other.dwVolumeSerialNumber &&
           out.nFileIndexHigh == other.nFileIndexHigh && out.nFileIndexLow == other.nFileIndexLow;
}

#else
namespace {

std::string ErrorText(int error) {
    switch (error) {
        case EACCES:
        case EPERM: return "access denied";
        case ENOENT: return "no such folder";
        case ENOTDIR: return "not a folder";
        case ENAMETOOLONG: return "name too long";
        case ELOOP: return "too many levels of links";
        case EMFILE:
        case ENFILE: return "too many open files";
        case EIO: return "input/output error";
        default: return std::strerror(error);
    }
}

// Expects a mode that is neither a regular file nor a folder; TakeMode has ruled those out.
const char* SpecialName(mode_t mode) {
    if (S_ISFIFO(mode)) return "FIFO";
    if (S_ISCHR(mode)) return "character device";
    if (S_ISBLK(mode)) return "block device";
    if (S_ISSOCK(mode)) return "socket";
    return "special file";
}

void TakeMode(mode_t mode, FolderEntry* entry) {
    if (S_ISREG(mode)) {
        entry->kind = EntryKind::File;
    } else if (S_ISDIR(mode)) {
        entry->kind = EntryKind::Folder;
    } else {
        entry->kind = EntryKind::Special;
        entry->what = SpecialName(mode);
    }
}

// A symbolic link: what its target is. stat follows it; nothing is opened.
void TakeLinkTarget(int folder, const char* name, FolderEntry* entry) {
    struct stat st {};
    // Flag 0 makes fstatat follow the link. The name is resolved against the open folder, not
    // against a path that may have been renamed since.
    if (::fstatat(folder, name, &st, 0) != 0) {
        // ENOTDIR arises when a middle part of the target's path is a file, so the target cannot
        // exist either.
        if (errno == ENOENT || errno == ENOTDIR) {
            entry->kind = EntryKind::DanglingLink;
        } else if (errno == ELOOP) {
            entry->kind = EntryKind::LinkLoop;
        } else {
            // No access to the target's folder: the library's own open
            // names the reason.
            entry->kind = EntryKind::File;
        }
        return;
    }
    TakeMode(st.st_mode, entry);
    // TakeMode sees only the target and says Folder; this keeps the fact that a link led there. A
    // link to a regular file stays File, and one to a FIFO stays Special.
    if (entry->kind == EntryKind::Folder) entry->kind = EntryKind::FolderLink;
}

// The kind from the listing's type where the file system gives one, from
// lstat where it does not.
FolderEntry Classify(int folder, const dirent& d) {
    FolderEntry entry;
    entry.name = d.d_name;
    // The listed type saves a stat call for each entry. DT_UNKNOWN, which some file systems give,
    // goes on to the lookup below.
    switch (d.d_type) {
        case DT_REG: entry.kind = EntryKind::File; return entry;
        case DT_DIR: entry.kind = EntryKind::Folder; return entry;
        case DT_LNK: TakeLinkTarget(folder, d.d_name, &entry); return entry;
        case DT_FIFO: entry.kind = EntryKind::Special; entry.what = "FIFO"; return entry;
        case DT_CHR: entry.kind = EntryKind::Special; entry.what = "character device"; return entry;
        case DT_BLK: entry.kind = EntryKind::Special; entry.what = "block device"; return entry;
        case DT_SOCK: entry.kind = EntryKind::Special; entry.what = "socket"; return entry;
        default: break;
    }
    struct stat st {};
    // Without AT_SYMLINK_NOFOLLOW the link itself would be hidden and the S_ISLNK test could not
    // succeed. An entry removed since it was listed fails here.
    if (::fstatat(folder, d.d_name, &st, AT_SYMLINK_NOFOLLOW) != 0) {
        entry.kind = EntryKind::Vanished;
    } else if (S_ISLNK(st.st_mode)) {
        TakeLinkTarget(folder, d.d_name, &entry);
    } else {
        TakeMode(st.st_mode, &entry);
    }
    return entry;
}

bool IsDotName(const char* name) { return name[0] == '.' && (name[1] == 0 || (name[1] == '.' && name[2] == 0)); }

}  // namespace

bool ReadFolder(const fs::path& folder, std::vector<FolderEntry>* entries, FolderId* id, std::string* error) {
    entries->clear();
    *id = FolderId{};
    DIR* dir = ::opendir(folder.c_str());
    if (dir == nullptr) {
        *error = ErrorText(errno);
        return false;
    }
    // The descriptor belongs to dir and is closed by closedir, so it must not be closed on its own
    // or used afterwards.
    const int fd = ::dirfd(dir);
    struct stat st {};
    // Asking the open descriptor ties the identity to the very folder being listed, even if its
    // path now leads elsewhere.
    if (::fstat(fd, &st) == 0) *id = FolderId{static_cast<uint64_t>(st.st_dev), static_cast<uint64_t>(st.st_ino), true};
    bool ok = true;
    for (;;) {
        // readdir returns null both at the end and on an error, and only errno differs. It is
        // cleared in every round because a failed lookup in Classify may have left it set.
        errno = 0;
        const dirent* d = ::readdir(dir);
        if (d == nullptr) {
            if (errno != 0) {
                *error = ErrorText(errno);
                ok = false;
            }
            break;
        }
        if (!IsDotName(d->d_name)) entries->push_back(Classify(fd, *d));
    }
    ::closedir(dir);
    return ok;
}

bool ReadFileStamp(const fs::path& file, FileStamp* stamp) {
    struct stat st {};
    // stat follows links, so a link to a regular file gives the target's size and time.
    if (::stat(file.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) return false;
    stamp->size = static_cast<uint64_t>(st.st_size);
    stamp->seconds = static_cast<int64_t>(st.st_mtim.tv_sec);
    // Nanoseconds are cut, not rounded: 123456789 becomes 123456.
    stamp->microseconds = static_cast<uint32_t>(st.st_mtim.tv_nsec / 1000);
    return true;
}

bool IsStandardOutput(const fs::path& file) {
    struct stat out {};
    struct stat other {};
    // Device and inode together name the file, so another path or a hard link to the output
    // matches too. S_ISREG rules out terminals and pipes.
    return ::fstat(STDOUT_FILENO, &out) == 0 && S_ISREG(out.st_mode) && ::stat(file.c_str(), &other) == 0 &&
           out.st_dev == other.st_dev && out.st_ino == other.st_ino;
}

#endif

}  // namespace zmi
