// A lock that needs no set-up and no clean-up, for the caches that live as
// long as the library (constinit objects): it costs nothing per load of the
// library. A slim reader/writer lock on Windows, a mutex elsewhere.
#pragma once

#if defined(_WIN32)
#include <windows.h>
#else
#include <mutex>
#endif

namespace zan::platform {

class StaticLock {
public:
    constexpr StaticLock() = default;
    StaticLock(const StaticLock&) = delete;
    StaticLock& operator=(const StaticLock&) = delete;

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

}  // namespace zan::platform
