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
#include <windows.h>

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

void FreeRecordedIndices() {
    LONG n = ::InterlockedExchange(&recordedCount, 0);
    if (n > kMaxRecorded) n = kMaxRecorded;
    for (LONG i = 0; i < n; ++i) ::TlsFree(recorded[i]);
}

}  // namespace

extern "C" {

// The import slot that calls through "__declspec(dllimport) TlsAlloc" read.
TlsAllocFn zanTlsAllocImport __asm__("__imp__TlsAlloc@0") = &RecordingTlsAlloc;
CreateSemaphoreAFn zanCreateSemaphoreAImport __asm__("__imp__CreateSemaphoreA@16") = &RecordingCreateSemaphoreA;
CloseHandleFn zanCloseHandleImport __asm__("__imp__CloseHandle@4") = &ForgettingCloseHandle;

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
    }
    return result;
}

}  // extern "C"
