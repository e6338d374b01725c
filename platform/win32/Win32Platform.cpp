// Win32 implementation of the platform layer (the Windows DLL build).
#include <windows.h>
// <windows.h> maps FreeModule to FreeLibrary; the platform layer has its own.
#undef FreeModule

#include <string>

#include "platform/Ini.h"
#include "platform/Platform.h"
#include "platform/Text.h"
#include "platform/win32/LongPath.h"

namespace zan::platform {
namespace {

// The cast relies on wchar_t being 16 bits wide on Windows. The pointer belongs to the string, so
// the string must outlive the call that uses it.
const wchar_t* W(const std::u16string& s) { return reinterpret_cast<const wchar_t*>(s.c_str()); }

// While this is null, GetModuleFileNameW names the executable of the process instead of this
// library, so SetModuleHandle has to run before the first folder lookup.
HMODULE moduleHandle = nullptr;
// Empty means no override: ModuleFolder then derives the folder from the module's own file name.
std::u16string folderOverride;


}  // namespace


void SetModuleHandle(void* handle) { moduleHandle = static_cast<HMODULE>(handle); }

std::u16string ModuleFileName() {
    // The name is cut to the buffer when it does not fit; the buffer grows
    // up to the longest path there is.
    std::wstring buffer(MAX_PATH, L'\0');
    for (;;) {
        const DWORD n = ::GetModuleFileNameW(moduleHandle, buffer.data(), static_cast<DWORD>(buffer.size()));
        if (n == 0) return {};
        // A name that fits returns a length below the buffer size, while a cut one returns the
        // full size. So equality means trying again with 260, 1040, 4160, 16640 and at last 66560
        // characters.
        if (n < buffer.size()) return std::u16string(buffer.begin(), buffer.begin() + n);
        if (buffer.size() >= 32768) return {};
        buffer.resize(buffer.size() * 4);
    }
}

void OverrideModuleFolder(std::u16string folder) { folderOverride = std::move(folder); }

// A folder that is not empty ends in a separator, so ComponentPath can append a name directly. The
// result is empty when the module's name cannot be had or holds no backslash.
std::u16string ModuleFolder() {
    if (!folderOverride.empty()) {
        std::u16string folder = folderOverride;
        if (folder.back() != u'\\' && folder.back() != u'/') folder.push_back(u'\\');
        return folder;
    }
    std::u16string name = ModuleFileName();
    const size_t slash = name.find_last_of(u'\\');
    if (slash == std::u16string::npos) return {};
    name.resize(slash + 1);
    return name;
}

// An unknown folder gives an empty path, not the bare name. LoadModule refuses an empty path, so a
// component is not looked for along the system's search path by mistake.
std::u16string ComponentPath(std::u16string_view windowsRelativeName) {
    const std::u16string folder = ModuleFolder();
    if (folder.empty()) return {};
    return folder + std::u16string(windowsRelativeName);
}

ModuleHandle LoadModule(std::u16string_view path) {
    if (path.empty()) return nullptr;
    const std::u16string p(path);
    // Full paths only; LOAD_WITH_ALTERED_SEARCH_PATH lets the component's own
    // dependencies resolve from its folder. A long path is tried in the
    // extended-length form too, for systems that take only that.
    HMODULE module = ::LoadLibraryExW(W(p), nullptr, LOAD_WITH_ALTERED_SEARCH_PATH);
    // The plain form goes first, and the second attempt is made only for a path that needs the
    // long form. When both fail, the thread's last error is that of the second.
    if (module == nullptr && NeedsLongForm(path)) {
        module = ::LoadLibraryExW(SystemPath(path).c_str(), nullptr, LOAD_WITH_ALTERED_SEARCH_PATH);
    }
    return module;
}

void* ModuleSymbol(ModuleHandle module, const char* name) {
    if (module == nullptr) return nullptr;
    return reinterpret_cast<void*>(::GetProcAddress(static_cast<HMODULE>(module), name));
}

void FreeModule(ModuleHandle module) {
    if (module != nullptr) ::FreeLibrary(static_cast<HMODULE>(module));
}

// A pinned library stays loaded until the process ends, however often FreeLibrary is called on it.
// The module must still be loaded here, since its headers are read straight from memory.
void PinImportedLibraries(ModuleHandle module) {
    if (module == nullptr) return;
    // The import directory of the mapped image: one descriptor per DLL,
    // each naming it by an address relative to the image, ending with a
    // zeroed descriptor. The libraries are loaded already; pinning only
    // marks them to stay.
    const auto* base = static_cast<const unsigned char*>(module);
    const auto* dos = reinterpret_cast<const IMAGE_DOS_HEADER*>(base);
    if (dos->e_magic != IMAGE_DOS_SIGNATURE) return;
    // A module handle is the address where the image is mapped, so e_lfanew and the relative
    // addresses below are simply added to it, with no translation through the section table.
    const auto* nt = reinterpret_cast<const IMAGE_NT_HEADERS*>(base + dos->e_lfanew);
    if (nt->Signature != IMAGE_NT_SIGNATURE) return;
    const IMAGE_DATA_DIRECTORY& imports = nt->OptionalHeader.DataDirectory[IMAGE_DIRECTORY_ENTRY_IMPORT];
    if (imports.VirtualAddress == 0 || imports.Size == 0) return;
    const auto* descriptor = reinterpret_cast<const IMAGE_IMPORT_DESCRIPTOR*>(base + imports.VirtualAddress);
    for (; descriptor->Name != 0; ++descriptor) {
        // The call needs somewhere to put the handle, but the handle is not used. A name that is
        // not found leaves it null, and the loop goes on to the next library.
        HMODULE pinned = nullptr;
        ::GetModuleHandleExA(GET_MODULE_HANDLE_EX_FLAG_PIN, reinterpret_cast<const char*>(base + descriptor->Name),
                             &pinned);
    }
}

std::u16string IniBytesToText(std::string_view bytes) { return AnsiToUtf16(bytes); }

std::u16string AnsiToUtf16(std::string_view bytes) {
    if (bytes.empty()) return {};
    // The first call only measures. As the length is passed explicitly, no terminator is counted
    // and n is exactly the size of the result.
    const int n = ::MultiByteToWideChar(CP_ACP, 0, bytes.data(), static_cast<int>(bytes.size()), nullptr, 0);
    if (n <= 0) return Windows1252ToUtf16(bytes);
    std::u16string out(static_cast<size_t>(n), u'\0');
    ::MultiByteToWideChar(CP_ACP, 0, bytes.data(), static_cast<int>(bytes.size()),
                          reinterpret_cast<wchar_t*>(out.data()), n);
    return out;
}

// The bias is what must be added to local time to get UTC, so it is positive west of Greenwich.
// Central European summer time has a Bias of -60 and a DaylightBias of -60, which gives -120.
int32_t MinutesWestOfUtc() {
    TIME_ZONE_INFORMATION tz;
    const DWORD which = ::GetTimeZoneInformation(&tz);
    LONG bias = tz.Bias;
    if (which == TIME_ZONE_ID_DAYLIGHT) bias += tz.DaylightBias;
    else if (which == TIME_ZONE_ID_STANDARD) bias += tz.StandardBias;
    return static_cast<int32_t>(bias);
}

// Accepts a second character of colon, as in C:\a, or two leading backslashes, as in
// \\server\share. A relative path, or one starting with a single backslash, fails.
bool PathHasDrive(std::u16string_view path) {
    if (path.size() >= 2 && path[1] == u':') return true;
    return path.size() >= 2 && path[0] == u'\\' && path[1] == u'\\';
}

// A path without a drive or share is refused before the system is asked, as it would be resolved
// against the current directory. isFolder may be null and is written only when the result is true.
bool PathExists(std::u16string_view path, bool* isFolder) {
    if (path.empty() || !PathHasDrive(path)) return false;
    const DWORD attributes = ::GetFileAttributesW(SystemPath(path).c_str());
    if (attributes == INVALID_FILE_ATTRIBUTES) return false;
    if (isFolder != nullptr) *isFolder = (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
    return true;
}

namespace {

// FILETIME (100 ns units since 1601) as nanoseconds since 1970.
int64_t StampTime(const FILETIME& time) {
    // The distance between the two epochs in 100 ns units. A time of 116444736010000000 leaves
    // 10000000 units, which times 100 is 1000000000 ns, one second after the start of 1970.
    constexpr int64_t kUnits1601To1970 = 116444736000000000;
    const int64_t units =
        static_cast<int64_t>((static_cast<uint64_t>(time.dwHighDateTime) << 32) | time.dwLowDateTime);
    return (units - kUnits1601To1970) * 100;
}

}  // namespace

// An empty path or a failed query returns the stamp as constructed, with exists not set here.
FileStamp StampOf(std::u16string_view path) {
    FileStamp stamp;
    WIN32_FILE_ATTRIBUTE_DATA data{};
    if (path.empty() || !::GetFileAttributesExW(SystemPath(path).c_str(), GetFileExInfoStandard, &data)) {
        return stamp;
    }
    stamp.exists = true;
    stamp.folder = (data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
    stamp.size = (static_cast<uint64_t>(data.nFileSizeHigh) << 32) | data.nFileSizeLow;
    stamp.modified = StampTime(data.ftLastWriteTime);
    // The changed field carries the creation time of the file, not a second modification time.
    stamp.changed = StampTime(data.ftCreationTime);
    return stamp;
}

// Goes through the same conversion as StampOf, so the two can be compared directly.
int64_t StampNow() {
    FILETIME now{};
    ::GetSystemTimeAsFileTime(&now);
    return StampTime(now);
}

uint32_t ThreadLastError() { return ::GetLastError(); }

void SetThreadLastError(uint32_t value) { ::SetLastError(value); }

// A value outside the listed cases leaves the thread's last error as it was.
void SetCallFailureLastError(CallFailure failure) {
    switch (failure) {
        case CallFailure::NotRecognised: ::SetLastError(ERROR_NOT_SUPPORTED); return;
        case CallFailure::Unreadable: ::SetLastError(ERROR_INVALID_DATA); return;
        case CallFailure::ComponentMissing: ::SetLastError(ERROR_MOD_NOT_FOUND); return;
        case CallFailure::InvalidReader: ::SetLastError(ERROR_INVALID_PARAMETER); return;
        case CallFailure::ReadFailed: ::SetLastError(ERROR_READ_FAULT); return;
    }
}

void DebugOutput(std::u16string_view text) {
    // A view need not end in a terminator, which OutputDebugStringW requires, hence the copy.
    const std::u16string t(text);
    ::OutputDebugStringW(W(t));
}

}  // namespace zan::platform
