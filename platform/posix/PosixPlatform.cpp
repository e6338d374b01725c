// POSIX implementation of the platform layer (Linux development build).
#include <dlfcn.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <time.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <fstream>
#include <mutex>
#include <sstream>

#include "platform/Ini.h"
#include "platform/Platform.h"
#include "platform/Text.h"

namespace zan::platform {
namespace {

// Guards folderOverride; the flag below is read without it.
std::mutex overrideMutex;
std::u16string folderOverride;
// Set while an override is in place, so that the usual case takes no lock.
std::atomic<bool> folderOverridden{false};

}  // namespace


void SetModuleHandle(void*) {}

// Asks the dynamic loader which loaded object holds this very function, which yields the file this
// code was linked into. Returns an empty string when the loader cannot tell.
std::u16string ModuleFileName() {
    Dl_info info{};
    if (::dladdr(reinterpret_cast<void*>(&ModuleFileName), &info) == 0 || info.dli_fname == nullptr) return {};
    std::string name = info.dli_fname;
    if (!name.empty() && name[0] != '/') {
        // The loader may report a relative name, which realpath resolves against the current
        // folder of this moment. If that fails the relative name is kept. The buffer is allocated
        // by realpath and must be freed here.
        char* resolved = ::realpath(name.c_str(), nullptr);
        if (resolved != nullptr) {
            name = resolved;
            ::free(resolved);
        }
    }
    return NativeNameToUtf16(name);
}

// An empty folder takes the override away again. The flag is stored while the lock is held, so it
// and the string change together for other writers.
void OverrideModuleFolder(std::u16string folder) {
    std::lock_guard<std::mutex> guard(overrideMutex);
    folderOverride = std::move(folder);
    folderOverridden.store(!folderOverride.empty());
}

std::u16string ModuleFolder() {
    if (folderOverridden.load()) {
        std::lock_guard<std::mutex> guard(overrideMutex);
        // Tested again under the lock, because the override may have been removed since the flag
        // was read; the folder found from the module then applies.
        if (!folderOverride.empty()) {
            std::u16string folder = folderOverride;
            if (folder.back() != u'/') folder.push_back(u'/');
            return folder;
        }
    }
    // The library's file does not move while it is loaded: its folder is
    // found once.
    static const std::u16string folder = [] {
        std::u16string name = ModuleFileName();
        const size_t slash = name.find_last_of(u'/');
        if (slash == std::u16string::npos) return std::u16string();
        // Keeps the slash, so "/opt/a/lib.so" gives "/opt/a/" and callers can append a name
        // directly, as ComponentPath does.
        name.resize(slash + 1);
        return name;
    }();
    return folder;
}

// Turns a Windows-style relative name into a full path here: "Mx_Engine\StreamSplitter.dll"
// becomes the module folder followed by "Mx_Engine/StreamSplitter.so". With no known folder the
// result is empty, which LoadModule refuses.
std::u16string ComponentPath(std::u16string_view windowsRelativeName) {
    const std::u16string folder = ModuleFolder();
    if (folder.empty()) return {};
    std::u16string name(windowsRelativeName);
    for (auto& c : name) {
        if (c == u'\\') c = u'/';
    }
    if (name.size() >= 4 && EqualsNoCase(std::u16string_view(name).substr(name.size() - 4), u".dll")) {
        name.replace(name.size() - 4, 4, u".so");
    }
    return folder + name;
}

ModuleHandle LoadModule(std::u16string_view path) {
    if (path.empty()) return nullptr;
    const std::string native = ToNativePath(path);
    // A component is named by full path only, so the search path is never consulted.
    if (native.empty() || native[0] != '/') return nullptr;
    // RTLD_NOW makes an unresolved function fail the load here instead of at its first call, and
    // RTLD_LOCAL keeps the component's symbols from serving libraries loaded later. Loads are
    // counted, so each successful one needs its own FreeModule.
    return ::dlopen(native.c_str(), RTLD_NOW | RTLD_LOCAL);
}

void* ModuleSymbol(ModuleHandle module, const char* name) {
    if (module == nullptr) return nullptr;
    return ::dlsym(module, name);
}

void FreeModule(ModuleHandle module) {
    if (module != nullptr) ::dlclose(module);
}

void PinImportedLibraries(ModuleHandle) {}

std::u16string IniBytesToText(std::string_view bytes) { return Utf8ToUtf16(bytes); }

std::u16string AnsiToUtf16(std::string_view bytes) { return Windows1252ToUtf16(bytes); }

// The offset in force now, daylight saving included: two hours east of UTC gives 7200 seconds and
// so -120, five hours west gives 300.
int32_t MinutesWestOfUtc() {
    const time_t now = ::time(nullptr);
    struct tm local {};
    ::localtime_r(&now, &local);
    // tm_gmtoff is seconds east of UTC; the Windows bias counts minutes west.
    return static_cast<int32_t>(-local.tm_gmtoff / 60);
}

// Accepts Windows drive and UNC forms as well as a leading slash. Only the colon is tested, not
// the letter before it.
bool PathHasDrive(std::u16string_view path) {
    if (path.size() >= 2 && path[1] == u':') return true;
    if (path.size() >= 2 && path[0] == u'\\' && path[1] == u'\\') return true;
    return !path.empty() && path[0] == u'/';
}

// A relative path is answered with false before the system is asked, so the current folder has no
// influence. isFolder is written only when the result is true.
bool PathExists(std::u16string_view path, bool* isFolder) {
    if (path.empty() || !PathHasDrive(path)) return false;
    struct stat st {};
    if (::stat(ToNativePath(path).c_str(), &st) != 0) return false;
    if (isFolder != nullptr) *isFolder = S_ISDIR(st.st_mode);
    return true;
}

// On failure the stamp is returned as constructed, with no field filled in. stat follows symbolic
// links, so the stamp describes the target.
FileStamp StampOf(std::u16string_view path) {
    FileStamp stamp;
    struct stat st {};
    if (path.empty() || ::stat(ToNativePath(path).c_str(), &st) != 0) return stamp;
    stamp.exists = true;
    stamp.folder = S_ISDIR(st.st_mode);
    stamp.size = static_cast<uint64_t>(st.st_size);
    // Nanoseconds since 1970, the unit StampNow uses, so the two can be compared: 2 s and 5 ns
    // give 2000000005.
    stamp.modified = static_cast<int64_t>(st.st_mtim.tv_sec) * 1000000000 + st.st_mtim.tv_nsec;
    stamp.changed = static_cast<int64_t>(st.st_ctim.tv_sec) * 1000000000 + st.st_ctim.tv_nsec;
    stamp.device = static_cast<uint64_t>(st.st_dev);
    stamp.inode = static_cast<uint64_t>(st.st_ino);
    return stamp;
}

// Reads the wall clock, since a monotonic clock would have a different starting point from file
// times.
int64_t StampNow() {
    struct timespec now {};
    ::clock_gettime(CLOCK_REALTIME, &now);
    return static_cast<int64_t>(now.tv_sec) * 1000000000 + now.tv_nsec;
}

uint32_t ThreadLastError() { return 0; }

void SetThreadLastError(uint32_t) {}

void SetCallFailureLastError(CallFailure) {}

void DebugOutput(std::u16string_view) {
    // No debugger channel on POSIX; the library prints nothing.
}

}  // namespace zan::platform
