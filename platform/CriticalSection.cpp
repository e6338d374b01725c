/*
 * Implements the lock by forwarding each operation, with the object's own storage, through a table
 * of four functions. The table is filled on first use, from the HuxPCMac component or else from
 * std::mutex, and serves every object from then on. Construction prepares the storage, so Enter
 * and Leave must fall between it and destruction.
 */
#include "platform/CriticalSection.h"

#include <mutex>
#include <new>

#include "platform/ComponentCache.h"

namespace zan::platform {
namespace {

using LockFn = void (*)(void*);

struct HuxApi {
    LockFn init = nullptr;
    LockFn enter = nullptr;
    LockFn leave = nullptr;
    LockFn destroy = nullptr;
};

// Used only when the component cannot be loaded, so that a missing file
// beside the library never leaves objects unguarded.
void BuiltinInit(void* storage) { new (storage) std::mutex(); }
void BuiltinEnter(void* storage) { static_cast<std::mutex*>(storage)->lock(); }
void BuiltinLeave(void* storage) { static_cast<std::mutex*>(storage)->unlock(); }
void BuiltinDestroy(void* storage) { static_cast<std::mutex*>(storage)->~mutex(); }

static_assert(sizeof(std::mutex) <= 64, "critical section storage too small");

HuxApi LoadHuxApi() {
    HuxApi api;
    // Kept loaded by the component cache until the library unloads.
    ModuleHandle module = LoadComponent(u"HuxPCMac.dll");
    if (module != nullptr) {
        api.init = reinterpret_cast<LockFn>(ModuleSymbol(module, "HuxInitCriticalSection"));
        api.enter = reinterpret_cast<LockFn>(ModuleSymbol(module, "HuxEnterCriticalSection"));
        api.leave = reinterpret_cast<LockFn>(ModuleSymbol(module, "HuxLeaveCriticalSection"));
        api.destroy = reinterpret_cast<LockFn>(ModuleSymbol(module, "HuxDeleteCriticalSection"));
    }
    // All four or none: the functions work on the same storage, so a single missing export
    // replaces the whole set.
    if (api.init == nullptr || api.enter == nullptr || api.leave == nullptr || api.destroy == nullptr) {
        api = HuxApi{BuiltinInit, BuiltinEnter, BuiltinLeave, BuiltinDestroy};
    }
    return api;
}

const HuxApi& Api() {
    // Initialized once even when several threads arrive together, so no object is set up by one
    // implementation and locked by the other.
    static const HuxApi api = LoadHuxApi();
    return api;
}

}  // namespace

CriticalSection::CriticalSection() { Api().init(storage_); }
CriticalSection::~CriticalSection() { Api().destroy(storage_); }
void CriticalSection::Enter() { Api().enter(storage_); }
void CriticalSection::Leave() { Api().leave(storage_); }

}  // namespace zan::platform
