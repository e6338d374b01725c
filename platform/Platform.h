// Operating-system services used by the library. Everything that touches
// the OS lives behind these declarations; the implementations are in
// posix/ and win32/.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

// <windows.h> defines FreeModule as a macro for FreeLibrary, which would
// rename platform::FreeModule in any file that includes it first.
#if defined(_WIN32) && defined(FreeModule)
#undef FreeModule
#endif

namespace zan::platform {

// Why a file could not be opened, as far as the system tells.
enum class OpenError {
    None,
    NotFound,          // no such file or folder on the path
    NotAFile,          // a folder, a device, a pipe
    AccessDenied,      // no permission to read it
    SharingViolation,  // another program holds it open without sharing it (Windows)
    Other,
};

// Short English description of an open error ("sharing violation"), for
// messages of programs that use the library.
const char* OpenErrorText(OpenError error);

// When a file was last modified: seconds since 1970-01-01 UTC (negative
// before), and the microseconds within that second.
struct FileTime {
    int64_t seconds = 0;
    uint32_t microseconds = 0;
};

// A file opened read-only, or read-write for the one place that writes into
// a media file. Read-only opens share reading, writing and deletion with
// other programs on Windows, so that a file still being written (a recording,
// a download) can be described as far as it goes; the read-write open shares
// reading only.
class File {
public:
    enum class Mode { ReadShared, ReadWrite };

    virtual ~File() = default;
    // Reads up to count bytes at offset; got receives the number read.
    // Returns false only when the OS reports an error.
    virtual bool ReadAt(uint64_t offset, void* buffer, uint32_t count, uint32_t* got) = 0;
    // Writes all bytes at offset; false on any error or short write.
    virtual bool WriteAt(uint64_t offset, const void* buffer, uint32_t count) = 0;
    // Size in bytes, as it was at the open.
    virtual uint64_t Size() = 0;
    // Time of the last modification as it was at the open; false when the
    // system does not say.
    virtual bool ModificationTime(FileTime* out) = 0;

    // Opens an existing regular file; null when it cannot be opened
    // (missing, a folder, no access), with the reason in *why when given.
    // On Windows the thread's last error is left as the failed open set it.
    static std::unique_ptr<File> Open(std::u16string_view path, Mode mode = Mode::ReadShared,
                                      OpenError* why = nullptr);
};

// Full path of the library's own module file, empty when unknown.
std::u16string ModuleFileName();
// Remembers the module handle given to the library entry point (Windows).
void SetModuleHandle(void* handle);
// The library's folder, ending with the path separator; empty when unknown.
std::u16string ModuleFolder();
// Test hook: make ModuleFolder() answer this folder (empty to reset).
void OverrideModuleFolder(std::u16string folder);

// Path of a run-time component named in Windows form ("AddOn_Ingest\\PicIngest.dll"),
// relative to the library's folder. Elsewhere the ".dll" suffix becomes ".so"
// and backslashes become the native separator.
std::u16string ComponentPath(std::u16string_view windowsRelativeName);

// Dynamic loading of run-time components.
using ModuleHandle = void*;
ModuleHandle LoadModule(std::u16string_view path);
void* ModuleSymbol(ModuleHandle module, const char* name);
void FreeModule(ModuleHandle module);
// Keeps the system libraries that a loaded component imports loaded until
// the process ends (Windows; nothing elsewhere): a component is loaded and
// freed with every load of the library, and its system libraries would be
// too, which costs the process memory each time on some systems.
void PinImportedLibraries(ModuleHandle module);

// Private-profile (INI) reads: section and key compare case-insensitively;
// a missing file, section or key yields the default.
uint32_t IniReadInt(std::u16string_view iniPath, std::u16string_view section, std::u16string_view key,
                    uint32_t defaultValue);
std::u16string IniReadString(std::u16string_view iniPath, std::u16string_view section, std::u16string_view key,
                             std::u16string_view defaultValue);

// Single-byte text from files to UTF-16: the system ANSI code page on
// Windows, Windows-1252 elsewhere.
std::u16string AnsiToUtf16(std::string_view bytes);

// Minutes west of UTC of the local time zone (as the bias of the Windows
// time-zone information), for converting file time stamps to local time.
int32_t MinutesWestOfUtc();

// What a path's status says of the file behind it, to tell whether it
// changed since it was last read: two stamps that compare equal name the
// same file with the same size and times.
struct FileStamp {
    bool exists = false;
    bool folder = false;
    uint64_t size = 0;
    int64_t modified = 0;  // last write, nanoseconds since 1970 (100 ns steps on Windows)
    int64_t changed = 0;   // last change of the status (POSIX) or creation (Windows), as modified
    uint64_t device = 0;   // POSIX device and inode; 0 on Windows
    uint64_t inode = 0;
    bool operator==(const FileStamp&) const = default;
};
// The stamp of the file or folder at path; exists is false when there is
// none (or the system will not say).
FileStamp StampOf(std::u16string_view path);
// The current time as FileStamp counts it.
int64_t StampNow();

// True when the path names an existing file or folder; isFolder receives
// whether it is a folder. Paths without a drive (relative paths) do not
// count as existing; on POSIX an absolute path counts as having a drive.
bool PathExists(std::u16string_view path, bool* isFolder);
// True when the path carries a drive (or UNC prefix, or on POSIX is absolute).
bool PathHasDrive(std::u16string_view path);

// The calling thread's last error (Windows GetLastError; 0 elsewhere), and
// setting it (nothing elsewhere).
uint32_t ThreadLastError();
void SetThreadLastError(uint32_t value);

// Why an export handed back nothing although the file opened, as the
// thread's last error for Windows hosts: ERROR_NOT_SUPPORTED,
// ERROR_INVALID_DATA, ERROR_MOD_NOT_FOUND; for the reader exports also
// ERROR_INVALID_PARAMETER (an unusable reader) and ERROR_READ_FAULT (the
// reader reported an error). Nothing elsewhere.
enum class CallFailure { NotRecognised, Unreadable, ComponentMissing, InvalidReader, ReadFailed };
void SetCallFailureLastError(CallFailure failure);

// Message for an attached debugger (the only diagnostic the library gives).
void DebugOutput(std::u16string_view text);

// Path conversions between UTF-16 and the native form (on POSIX the bytes of
// the name, see Utf16ToNativeName).
std::string ToNativePath(std::u16string_view path);

}  // namespace zan::platform
