/*
 * Builds the platform's own lock directly in the caller's storage, so the storage must stay in
 * place from Init to Delete. Init comes first, Enter and Leave pair up on one thread, and Delete
 * comes once no thread holds or awaits the lock.
 */
#include "HuxPCMac.h"

#if defined(_WIN32)
#include <windows.h>

// Callers reserve 64 bytes without seeing the platform type, so a larger one must fail the build.
static_assert(sizeof(CRITICAL_SECTION) <= 64, "storage too small");

extern "C" {
void HuxInitCriticalSection(void* storage) { InitializeCriticalSection(static_cast<CRITICAL_SECTION*>(storage)); }
void HuxEnterCriticalSection(void* storage) { EnterCriticalSection(static_cast<CRITICAL_SECTION*>(storage)); }
void HuxLeaveCriticalSection(void* storage) { LeaveCriticalSection(static_cast<CRITICAL_SECTION*>(storage)); }
void HuxDeleteCriticalSection(void* storage) { DeleteCriticalSection(static_cast<CRITICAL_SECTION*>(storage)); }
}

#else
#include <pthread.h>

static_assert(sizeof(pthread_mutex_t) <= 64, "storage too small");

extern "C" {
void HuxInitCriticalSection(void* storage) { pthread_mutex_init(static_cast<pthread_mutex_t*>(storage), nullptr); }
void HuxEnterCriticalSection(void* storage) { pthread_mutex_lock(static_cast<pthread_mutex_t*>(storage)); }
void HuxLeaveCriticalSection(void* storage) { pthread_mutex_unlock(static_cast<pthread_mutex_t*>(storage)); }
void HuxDeleteCriticalSection(void* storage) { pthread_mutex_destroy(static_cast<pthread_mutex_t*>(storage)); }
}
#endif
