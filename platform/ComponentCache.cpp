#include "platform/ComponentCache.h"

#include <atomic>
#include <string>
#include <vector>

#include "platform/Text.h"

#if defined(_WIN32)
#include <windows.h>
// <windows.h> maps FreeModule to FreeLibrary; the platform layer has its own.
#undef FreeModule
#else
#include <mutex>
#endif

namespace zan::platform {
namespace {

// A lock that needs no set-up and no clean-up, so that it costs nothing
// per load of the library: a slim reader/writer lock on Windows.
class CacheLock {
public:
#if defined(_WIN32)
    void Lock() { ::AcquireSRWLockExclusive(&lock_); }
    void Unlock() { ::ReleaseSRWLockExclusive(&lock_); }

private:
    SRWLOCK lock_ = SRWLOCK_INIT;
#else
    void Lock() { mutex_.lock(); }
    void Unlock() { mutex_.unlock(); }

private:
    std::mutex mutex_;
#endif
};

class Cache {
public:
    ~Cache() {
        // An object made by a component may still be alive (a host that
        // unloads the library while holding one, or releases one while the
        // process exits): its code must stay.
        if (uses.load() != 0 || leftToExit.load()) return;
        for (auto it = entries.rbegin(); it != entries.rend(); ++it) FreeModule(it->module);
        entries.clear();
    }

    ModuleHandle Load(std::u16string_view relativeName) {
        const std::u16string path = ComponentPath(relativeName);
        if (path.empty()) return nullptr;
        lock.Lock();
        ModuleHandle module = nullptr;
        for (const Entry& entry : entries) {
            if (SamePath(entry.path, path)) {
                module = entry.module;
                break;
            }
        }
        if (module == nullptr) {
            // Under the lock: a second thread asking for the same component
            // meanwhile waits and then finds it.
            module = LoadModule(path);
            if (module != nullptr) {
                entries.push_back(Entry{path, module});
                ++loads;
            }
        }
        lock.Unlock();
        return module;
    }

    std::atomic<uint32_t> uses{0};
    std::atomic<uint32_t> loads{0};
    std::atomic<bool> leftToExit{false};

private:
    struct Entry {
        std::u16string path;
        ModuleHandle module;
    };

    static bool SamePath(std::u16string_view a, std::u16string_view b) {
#if defined(_WIN32)
        return EqualsNoCase(a, b);
#else
        return a == b;
#endif
    }

    CacheLock lock;
    std::vector<Entry> entries;
};

constinit Cache cache;

}  // namespace

ModuleHandle LoadComponent(std::u16string_view windowsRelativeName) { return cache.Load(windowsRelativeName); }

void* ComponentSymbol(std::u16string_view windowsRelativeName, const char* symbol) {
    if (symbol == nullptr) return nullptr;
    return ModuleSymbol(LoadComponent(windowsRelativeName), symbol);
}

ComponentUse::ComponentUse() { cache.uses.fetch_add(1); }
ComponentUse::~ComponentUse() { cache.uses.fetch_sub(1); }

uint32_t ComponentLoadCount() { return cache.loads.load(); }

void LeaveComponentsToProcessExit() { cache.leftToExit.store(true); }

}  // namespace zan::platform
