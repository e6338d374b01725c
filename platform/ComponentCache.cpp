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

// The cache's side of MissingComponentWatch.
class ComponentCacheAccess {
public:
    static std::thread::id& Thread(MissingComponentWatch& watch) { return watch.thread_; }
    static std::vector<std::u16string>& Names(MissingComponentWatch& watch) { return watch.missing_; }
    static const std::vector<std::u16string>& Names(const MissingComponentWatch& watch) { return watch.missing_; }
};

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
            } else {
                NoteMissingLocked(relativeName);
            }
        }
        lock.Unlock();
        return module;
    }

    void NoteMissing(std::u16string_view relativeName) {
        lock.Lock();
        NoteMissingLocked(relativeName);
        lock.Unlock();
    }

    void Watch(MissingComponentWatch* watch) {
        lock.Lock();
        watches.push_back(watch);
        lock.Unlock();
    }

    void Unwatch(MissingComponentWatch* watch) {
        lock.Lock();
        for (auto it = watches.begin(); it != watches.end(); ++it) {
            if (*it == watch) {
                watches.erase(it);
                break;
            }
        }
        lock.Unlock();
    }

    std::vector<std::u16string> Missing(const MissingComponentWatch* watch) {
        lock.Lock();
        std::vector<std::u16string> names = ComponentCacheAccess::Names(*watch);
        lock.Unlock();
        return names;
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

    // With the lock held: tell the watch of the calling thread, if any.
    void NoteMissingLocked(std::u16string_view relativeName) {
        if (watches.empty()) return;
        const std::thread::id self = std::this_thread::get_id();
        for (MissingComponentWatch* watch : watches) {
            if (ComponentCacheAccess::Thread(*watch) != self) continue;
            std::vector<std::u16string>& names = ComponentCacheAccess::Names(*watch);
            bool known = false;
            for (const std::u16string& name : names) known = known || name == relativeName;
            if (!known && names.size() < kMaxNoted) names.emplace_back(relativeName);
        }
    }

    static constexpr size_t kMaxNoted = 8;

    CacheLock lock;
    std::vector<Entry> entries;
    std::vector<MissingComponentWatch*> watches;
};

constinit Cache cache;

}  // namespace

ModuleHandle LoadComponent(std::u16string_view windowsRelativeName) { return cache.Load(windowsRelativeName); }

void* ComponentSymbol(std::u16string_view windowsRelativeName, const char* symbol) {
    if (symbol == nullptr) return nullptr;
    const ModuleHandle module = LoadComponent(windowsRelativeName);
    if (module == nullptr) return nullptr;
    void* found = ModuleSymbol(module, symbol);
    if (found == nullptr) cache.NoteMissing(windowsRelativeName);
    return found;
}

MissingComponentWatch::MissingComponentWatch() : thread_(std::this_thread::get_id()) { cache.Watch(this); }
MissingComponentWatch::~MissingComponentWatch() { cache.Unwatch(this); }
std::vector<std::u16string> MissingComponentWatch::Missing() const { return cache.Missing(this); }

ComponentUse::ComponentUse() { cache.uses.fetch_add(1); }
ComponentUse::~ComponentUse() { cache.uses.fetch_sub(1); }

uint32_t ComponentLoadCount() { return cache.loads.load(); }

void LeaveComponentsToProcessExit() { cache.leftToExit.store(true); }

}  // namespace zan::platform
