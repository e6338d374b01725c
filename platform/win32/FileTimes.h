// Windows file times: a FILETIME counts 100-nanosecond units since
// 1601-01-01 UTC; the library and the command give times as whole seconds
// since 1970 and the microseconds within the second.
#pragma once

#include <windows.h>

#include <cstdint>

#include "platform/Platform.h"

namespace zan::platform {

inline FileTime UnixTimeOf(const FILETIME& written) {
    const int64_t units =
        static_cast<int64_t>((static_cast<uint64_t>(written.dwHighDateTime) << 32) | written.dwLowDateTime);
    constexpr int64_t kUnitsPerSecond = 10000000;
    constexpr int64_t kSeconds1601To1970 = 11644473600;
    const int64_t sinceUnixEpoch = units - kSeconds1601To1970 * kUnitsPerSecond;
    int64_t seconds = sinceUnixEpoch / kUnitsPerSecond;
    int64_t rest = sinceUnixEpoch % kUnitsPerSecond;
    if (rest < 0) {
        rest += kUnitsPerSecond;
        --seconds;
    }
    FileTime time;
    time.seconds = seconds;
    time.microseconds = static_cast<uint32_t>(rest / 10);
    return time;
}

}  // namespace zan::platform
