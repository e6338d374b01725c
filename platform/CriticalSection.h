// The lock of every information object: a critical section of the
// HuxPCMac component, loaded from the library's folder. The storage lives
// inside the object and is handed to the component by address.
#pragma once

#include <cstdint>

namespace zan::platform {

class CriticalSection {
public:
    CriticalSection();
    ~CriticalSection();
    CriticalSection(const CriticalSection&) = delete;
    CriticalSection& operator=(const CriticalSection&) = delete;

    void Enter();
    void Leave();

private:
    // Large enough for a pthread mutex or a Win32 CRITICAL_SECTION.
    alignas(16) unsigned char storage_[64];
};

}  // namespace zan::platform
