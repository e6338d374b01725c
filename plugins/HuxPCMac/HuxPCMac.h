/*
 * HuxPCMac: critical sections over caller-owned storage (at least 64 bytes,
 * 16-byte aligned). Mutual exclusion holds between Enter and Leave on the
 * same storage; a section is not recursive across threads.
 */
#ifndef HUX_PCMAC_H
#define HUX_PCMAC_H

#if defined(_WIN32)
#define HUX_API __declspec(dllexport)
#else
#define HUX_API __attribute__((visibility("default")))
#endif

#ifdef __cplusplus
extern "C" {
#endif

HUX_API void HuxInitCriticalSection(void* storage);
HUX_API void HuxEnterCriticalSection(void* storage);
HUX_API void HuxLeaveCriticalSection(void* storage);
HUX_API void HuxDeleteCriticalSection(void* storage);

#ifdef __cplusplus
}
#endif

#endif
