// Start and end of every DLL of the project (the library and its
// components), around the runtime's own DLL entry point.
//
// The images link the C++ runtime and winpthreads statically, so each DLL
// carries its own copy. winpthreads allocates a thread-local storage index
// (TlsAlloc) for its thread records the first time it is used and never
// frees it; a DLL loaded and freed again leaves one index behind each time,
// and a process has only 1088 of them: then the runtime aborts. The index
// allocations of this image are therefore recorded, and the indices are
// freed when the DLL is unloaded, after the runtime has finished its own
// clean-up (static destructors, thread records), so nothing can use them
// any more.
//
// The image's imports of TlsAlloc are bound to a recording function by
// defining the import slot here: the linker then takes this definition
// instead of the one of the kernel32 import library.
//
// Two more things stay behind per load otherwise: the C++ runtime's
// emergency exception buffer (about 19 KB of heap), which
// __gnu_cxx::__freeres gives back, and winpthreads' record of the thread
// that frees the DLL (a duplicated thread handle, an event), which only its
// thread-detach callback releases: the image's TLS callbacks are called once
// more for that thread, as if it ended. That last step, and any condition
// variable or reader/writer lock of the runtime with static storage, creates
// semaphores that nothing destroys; the semaphores this image creates are
// recorded too (CloseHandle forgets them again), and those still open at
// the very end are closed: no code of the image can wait on them any more.
// Such a condition variable also holds critical sections, whose debug
// records the system allocates; critical sections are recorded the same way
// (DeleteCriticalSection forgets them), and those still initialised at the
// end are deleted.
//
// What the runtime allocates and never gives back stays on the heap per
// load: winpthreads keeps the record of every thread it has seen in a pool
// that it never frees (184 bytes for the thread that loads and frees the
// DLL), and the runtime's static mutexes get their state allocated on first
// use and are never destroyed (20 bytes each); libraries linked in keep
// their own static allocations. So every allocation of the image's C and
// C++ code (malloc, calloc, realloc, free, the strdup family; operator new
// calls malloc) is served from a heap of the image's own, made on first use
// and destroyed when the DLL is unloaded, after the runtime's clean-up:
// whatever is still allocated then goes with it. The link wraps those
// functions (-Wl,--wrap, see zan_use_module_runtime). A block carries an
// 8-byte header that marks it as the image's, so that free and realloc
// hand pointers that msvcrt allocated itself back to msvcrt.
#include <windows.h>

#include <cerrno>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <cwchar>

namespace __gnu_cxx {
void __freeres() noexcept;
}

extern "C" const IMAGE_TLS_DIRECTORY _tls_used;

namespace {

// The kernel32 functions whose import slots this file takes over are
// called through these.
void* Kernel32(const char* name) {
    return reinterpret_cast<void*>(::GetProcAddress(::GetModuleHandleW(L"kernel32.dll"), name));
}

using TlsAllocFn = DWORD(WINAPI*)();

// One or two indices per image in practice; more are left allocated.
constexpr LONG kMaxRecorded = 16;
DWORD recorded[kMaxRecorded];
volatile LONG recordedCount = 0;

DWORD WINAPI RecordingTlsAlloc() {
    // No static local here: its guard would take a runtime lock, which may
    // itself be what asks for the index.
    const auto real = reinterpret_cast<TlsAllocFn>(Kernel32("TlsAlloc"));
    if (real == nullptr) return TLS_OUT_OF_INDEXES;
    const DWORD index = real();
    if (index != TLS_OUT_OF_INDEXES) {
        const LONG slot = ::InterlockedIncrement(&recordedCount) - 1;
        if (slot < kMaxRecorded) recorded[slot] = index;
    }
    return index;
}

using CreateSemaphoreAFn = HANDLE(WINAPI*)(LPSECURITY_ATTRIBUTES, LONG, LONG, LPCSTR);
using CloseHandleFn = BOOL(WINAPI*)(HANDLE);

// Plain pointers, set on first use: a race only stores the same value twice.
CreateSemaphoreAFn realCreateSemaphoreA = nullptr;
CloseHandleFn realCloseHandle = nullptr;

constexpr int kMaxSemaphores = 256;
HANDLE semaphores[kMaxSemaphores];
SRWLOCK semaphoreLock = SRWLOCK_INIT;

BOOL RealCloseHandle(HANDLE handle) {
    if (realCloseHandle == nullptr) realCloseHandle = reinterpret_cast<CloseHandleFn>(Kernel32("CloseHandle"));
    return realCloseHandle != nullptr && realCloseHandle(handle);
}

HANDLE WINAPI RecordingCreateSemaphoreA(LPSECURITY_ATTRIBUTES attributes, LONG initial, LONG maximum, LPCSTR name) {
    if (realCreateSemaphoreA == nullptr) {
        realCreateSemaphoreA = reinterpret_cast<CreateSemaphoreAFn>(Kernel32("CreateSemaphoreA"));
        if (realCreateSemaphoreA == nullptr) return nullptr;
    }
    HANDLE handle = realCreateSemaphoreA(attributes, initial, maximum, name);
    // Named semaphores may be shared with other programs; only the
    // runtime's own (unnamed) ones are recorded.
    if (handle != nullptr && name == nullptr) {
        ::AcquireSRWLockExclusive(&semaphoreLock);
        for (HANDLE& slot : semaphores) {
            if (slot == nullptr) {
                slot = handle;
                break;
            }
        }
        ::ReleaseSRWLockExclusive(&semaphoreLock);
    }
    return handle;
}

BOOL WINAPI ForgettingCloseHandle(HANDLE handle) {
    if (handle != nullptr) {
        ::AcquireSRWLockExclusive(&semaphoreLock);
        for (HANDLE& slot : semaphores) {
            if (slot == handle) {
                slot = nullptr;
                break;
            }
        }
        ::ReleaseSRWLockExclusive(&semaphoreLock);
    }
    return RealCloseHandle(handle);
}

using InitializeCriticalSectionFn = void(WINAPI*)(LPCRITICAL_SECTION);
using DeleteCriticalSectionFn = void(WINAPI*)(LPCRITICAL_SECTION);

InitializeCriticalSectionFn realInitializeCriticalSection = nullptr;
DeleteCriticalSectionFn realDeleteCriticalSection = nullptr;

// Locks of objects (HuxPCMac's) come and go with the objects; the runtime's
// own are made early and few. Beyond this many live ones, more are not
// recorded.
constexpr int kMaxCriticalSections = 256;
LPCRITICAL_SECTION criticalSections[kMaxCriticalSections];

void WINAPI RecordingInitializeCriticalSection(LPCRITICAL_SECTION section) {
    if (realInitializeCriticalSection == nullptr) {
        realInitializeCriticalSection =
            reinterpret_cast<InitializeCriticalSectionFn>(Kernel32("InitializeCriticalSection"));
    }
    realInitializeCriticalSection(section);
    ::AcquireSRWLockExclusive(&semaphoreLock);
    for (LPCRITICAL_SECTION& slot : criticalSections) {
        if (slot == nullptr) {
            slot = section;
            break;
        }
    }
    ::ReleaseSRWLockExclusive(&semaphoreLock);
}

void RealDeleteCriticalSection(LPCRITICAL_SECTION section) {
    if (realDeleteCriticalSection == nullptr) {
        realDeleteCriticalSection = reinterpret_cast<DeleteCriticalSectionFn>(Kernel32("DeleteCriticalSection"));
    }
    if (realDeleteCriticalSection != nullptr) realDeleteCriticalSection(section);
}

void WINAPI ForgettingDeleteCriticalSection(LPCRITICAL_SECTION section) {
    ::AcquireSRWLockExclusive(&semaphoreLock);
    for (LPCRITICAL_SECTION& slot : criticalSections) {
        if (slot == section) {
            slot = nullptr;
            break;
        }
    }
    ::ReleaseSRWLockExclusive(&semaphoreLock);
    RealDeleteCriticalSection(section);
}

void DeleteRecordedCriticalSections() {
    for (LPCRITICAL_SECTION& slot : criticalSections) {
        if (slot != nullptr) RealDeleteCriticalSection(slot);
        slot = nullptr;
    }
}

void CloseRecordedSemaphores() {
    for (HANDLE& slot : semaphores) {
        if (slot != nullptr) RealCloseHandle(slot);
        slot = nullptr;
    }
}

void ReleaseRuntime(HANDLE module) {
    __gnu_cxx::__freeres();
    auto callbacks = reinterpret_cast<const PIMAGE_TLS_CALLBACK*>(_tls_used.AddressOfCallBacks);
    for (; callbacks != nullptr && *callbacks != nullptr; ++callbacks) (*callbacks)(module, DLL_THREAD_DETACH, nullptr);
}

// The image's heap. Created on first use (the first allocation may come
// from a TLS callback, before the entry point runs).
HANDLE volatile imageHeap = nullptr;
// Set once the heap is destroyed: the DLL is being unmapped.
volatile LONG imageHeapGone = 0;

HANDLE ImageHeap() {
    HANDLE heap = imageHeap;
    if (heap != nullptr || imageHeapGone != 0) return heap;
    HANDLE created = ::HeapCreate(0, 0, 0);
    if (created == nullptr) return nullptr;
    heap = ::InterlockedCompareExchangePointer(const_cast<PVOID volatile*>(&imageHeap), created, nullptr);
    if (heap != nullptr) {
        ::HeapDestroy(created);
        return heap;
    }
    return created;
}

// The header in front of a block of the image's heap: a mark that depends
// on the block's address, so that the header of a block msvcrt allocated
// cannot pass for one by chance.
struct alignas(8) BlockHeader {
    uintptr_t mark;
    uintptr_t check;
};
static_assert(sizeof(BlockHeader) == 8, "8-byte header keeps msvcrt's 8-byte alignment");

constexpr uintptr_t kMarkKey = 0x5A4E4D49u;

uintptr_t MarkOf(const void* user) { return reinterpret_cast<uintptr_t>(user) ^ kMarkKey; }

void* Mark(void* block) {
    if (block == nullptr) return nullptr;
    auto* header = static_cast<BlockHeader*>(block);
    void* user = header + 1;
    header->mark = MarkOf(user);
    header->check = ~header->mark;
    return user;
}

bool IsImageBlock(const void* user) {
    const auto* header = static_cast<const BlockHeader*>(user) - 1;
    return header->mark == MarkOf(user) && header->check == ~header->mark;
}

void* HeapBlock(size_t size, DWORD flags) {
    HANDLE heap = ImageHeap();
    if (heap == nullptr || size > SIZE_MAX - sizeof(BlockHeader)) return nullptr;
    return Mark(::HeapAlloc(heap, flags, size + sizeof(BlockHeader)));
}

void DestroyImageHeap() {
    ::InterlockedExchange(&imageHeapGone, 1);
    HANDLE heap = ::InterlockedExchangePointer(const_cast<PVOID volatile*>(&imageHeap), nullptr);
    if (heap != nullptr) ::HeapDestroy(heap);
}

void FreeRecordedIndices() {
    LONG n = ::InterlockedExchange(&recordedCount, 0);
    if (n > kMaxRecorded) n = kMaxRecorded;
    for (LONG i = 0; i < n; ++i) ::TlsFree(recorded[i]);
}

}  // namespace

extern "C" {

// msvcrt's own functions, reached through the wrapped names.
void* __real_malloc(size_t size);
void* __real_calloc(size_t count, size_t size);
void* __real_realloc(void* block, size_t size);
void __real_free(void* block);

void* __wrap_malloc(size_t size) {
    if (imageHeapGone != 0) return __real_malloc(size);
    void* user = HeapBlock(size, 0);
    if (user == nullptr) errno = ENOMEM;
    return user;
}

void* __wrap_calloc(size_t count, size_t size) {
    if (imageHeapGone != 0) return __real_calloc(count, size);
    if (size != 0 && count > SIZE_MAX / size) {
        errno = ENOMEM;
        return nullptr;
    }
    void* user = HeapBlock(count * size, HEAP_ZERO_MEMORY);
    if (user == nullptr) errno = ENOMEM;
    return user;
}

void __wrap_free(void* user) {
    if (user == nullptr) return;
    // After the heap went, nothing of the image runs any more that could
    // still own a block of msvcrt's.
    if (imageHeapGone != 0) return;
    if (!IsImageBlock(user)) {
        __real_free(user);
        return;
    }
    ::HeapFree(imageHeap, 0, static_cast<BlockHeader*>(user) - 1);
}

void* __wrap_realloc(void* user, size_t size) {
    if (user == nullptr) return __wrap_malloc(size);
    if (size == 0) {
        __wrap_free(user);
        return nullptr;
    }
    if (imageHeapGone != 0 || !IsImageBlock(user)) return __real_realloc(user, size);
    if (size > SIZE_MAX - sizeof(BlockHeader)) {
        errno = ENOMEM;
        return nullptr;
    }
    void* moved = ::HeapReAlloc(imageHeap, 0, static_cast<BlockHeader*>(user) - 1, size + sizeof(BlockHeader));
    if (moved == nullptr) {
        errno = ENOMEM;
        return nullptr;
    }
    return Mark(moved);
}

char* __wrap__strdup(const char* text) {
    if (text == nullptr) return nullptr;
    const size_t n = std::strlen(text) + 1;
    auto* copy = static_cast<char*>(__wrap_malloc(n));
    if (copy != nullptr) std::memcpy(copy, text, n);
    return copy;
}

wchar_t* __wrap__wcsdup(const wchar_t* text) {
    if (text == nullptr) return nullptr;
    const size_t n = std::wcslen(text) + 1;
    auto* copy = static_cast<wchar_t*>(__wrap_malloc(n * sizeof(wchar_t)));
    if (copy != nullptr) std::memcpy(copy, text, n * sizeof(wchar_t));
    return copy;
}

char* __wrap_strdup(const char* text) { return __wrap__strdup(text); }
wchar_t* __wrap_wcsdup(const wchar_t* text) { return __wrap__wcsdup(text); }

// The import slot that calls through "__declspec(dllimport) TlsAlloc" read.
TlsAllocFn zanTlsAllocImport __asm__("__imp__TlsAlloc@0") = &RecordingTlsAlloc;
CreateSemaphoreAFn zanCreateSemaphoreAImport __asm__("__imp__CreateSemaphoreA@16") = &RecordingCreateSemaphoreA;
CloseHandleFn zanCloseHandleImport __asm__("__imp__CloseHandle@4") = &ForgettingCloseHandle;
InitializeCriticalSectionFn zanInitializeCriticalSectionImport __asm__("__imp__InitializeCriticalSection@4") =
    &RecordingInitializeCriticalSection;
DeleteCriticalSectionFn zanDeleteCriticalSectionImport __asm__("__imp__DeleteCriticalSection@4") =
    &ForgettingDeleteCriticalSection;

// The runtime's entry point (crtdll), which runs the static constructors,
// DllMain and, at unload, the static destructors.
BOOL WINAPI DllMainCRTStartup(HANDLE module, DWORD reason, LPVOID reserved);

// The image's entry point (linked with --entry).
BOOL WINAPI ZanModuleEntry(HANDLE module, DWORD reason, LPVOID reserved) {
    const BOOL result = DllMainCRTStartup(module, reason, reserved);
    // reserved is null when the DLL is freed (or its start failed), not
    // when the process ends: then the system takes everything back anyway,
    // and other threads may already be gone in the middle of anything.
    if (reason == DLL_PROCESS_DETACH && reserved == nullptr) {
        ReleaseRuntime(module);
        FreeRecordedIndices();
        CloseRecordedSemaphores();
        // Before the heap: a critical section may live in a block of it.
        DeleteRecordedCriticalSections();
        DestroyImageHeap();
    }
    return result;
}

}  // extern "C"
