#include "platform/ComponentCache.h"

#include <atomic>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "platform/StaticLock.h"
#include "platform/Text.h"

#if defined(_WIN32)
#include <windows.h>
// <windows.h> maps FreeModule to FreeLibrary; the platform layer has its own.
#undef FreeModule
#else
#include <mutex>
#endif

namespace zan::platform {

// The watches of the threads that watch now: a slot per watch, claimed by
// the watching thread's id. Only the thread that claimed a slot reads or
// writes the watch in it, so the watch itself needs no lock.
class ComponentCacheAccess {
public:
    struct alignas(64) Slot {
        std::atomic<std::thread::id> owner{};
        MissingComponentWatch* watch = nullptr;
    };

    static void Claim(MissingComponentWatch* watch) {
        const std::thread::id self = std::this_thread::get_id();
        const size_t start = std::hash<std::thread::id>()(self) % MissingComponentWatch::kMaxWatches;
        for (size_t i = 0; i < MissingComponentWatch::kMaxWatches; ++i) {
            Slot& slot = slots_[(start + i) % MissingComponentWatch::kMaxWatches];
            std::thread::id nobody{};
            if (slot.owner.compare_exchange_strong(nobody, self, std::memory_order_acquire)) {
                slot.watch = watch;
                watch->slot_ = (start + i) % MissingComponentWatch::kMaxWatches;
                return;
            }
        }
    }

    static void Release(MissingComponentWatch* watch) {
        if (watch->slot_ >= MissingComponentWatch::kMaxWatches) return;
        Slot& slot = slots_[watch->slot_];
        slot.watch = nullptr;
        slot.owner.store(std::thread::id{}, std::memory_order_release);
    }

    // Tells the watch of the calling thread, if it has one.
    static void Note(std::u16string_view relativeName) {
        const std::thread::id self = std::this_thread::get_id();
        for (Slot& slot : slots_) {
            if (slot.owner.load(std::memory_order_acquire) != self || slot.watch == nullptr) continue;
            std::vector<std::u16string>& names = slot.watch->missing_;
            bool known = false;
            for (const std::u16string& name : names) known = known || name == relativeName;
            if (!known && names.size() < kMaxNoted) names.emplace_back(relativeName);
            return;
        }
    }

private:
    static constexpr size_t kMaxNoted = 8;
    static Slot slots_[MissingComponentWatch::kMaxWatches];
};

// Initialised when the library loads, before any call can watch.
ComponentCacheAccess::Slot ComponentCacheAccess::slots_[MissingComponentWatch::kMaxWatches];

namespace {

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
                PinImportedLibraries(module);
                entries.push_back(Entry{path, module});
                ++loads;
            } else {
                ComponentCacheAccess::Note(relativeName);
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

    StaticLock lock;
    std::vector<Entry> entries;
};

constinit Cache cache;

}  // namespace

ModuleHandle LoadComponent(std::u16string_view windowsRelativeName) { return cache.Load(windowsRelativeName); }

void* ComponentSymbol(std::u16string_view windowsRelativeName, const char* symbol) {
    if (symbol == nullptr) return nullptr;
    const ModuleHandle module = LoadComponent(windowsRelativeName);
    if (module == nullptr) return nullptr;
    void* found = ModuleSymbol(module, symbol);
    if (found == nullptr) ComponentCacheAccess::Note(windowsRelativeName);
    return found;
}

void NoteMissingComponent(std::u16string_view windowsRelativeName) { ComponentCacheAccess::Note(windowsRelativeName); }

MissingComponentWatch::MissingComponentWatch() { ComponentCacheAccess::Claim(this); }
MissingComponentWatch::~MissingComponentWatch() { ComponentCacheAccess::Release(this); }

ComponentUse::ComponentUse() { cache.uses.fetch_add(1); }
ComponentUse::~ComponentUse() { cache.uses.fetch_sub(1); }

uint32_t ComponentLoadCount() { return cache.loads.load(); }

void LeaveComponentsToProcessExit() { cache.leftToExit.store(true); }

}  // namespace zan::platform
