// The thread's last error as a Windows host sees it after an export:
// - a call that succeeds (hands back an object, or a code for the type
//   check; the JSON descriptions always) leaves it as the host set it, so
//   the library's own system calls (an INI file looked up and not found)
//   never show through;
// - a file that could not be opened: the system's reason from the open
//   (ERROR_FILE_NOT_FOUND, ERROR_PATH_NOT_FOUND, ERROR_ACCESS_DENIED,
//   ERROR_SHARING_VIOLATION ...);
// - a component that the file needs is missing: ERROR_MOD_NOT_FOUND;
// - recognised (a code comes back) but not read: ERROR_INVALID_DATA;
// - not recognised (code 0): ERROR_NOT_SUPPORTED.
// Elsewhere there is no such value and nothing is done.
#pragma once

#include <cstdint>

#include "platform/ComponentCache.h"
#include "platform/Platform.h"

namespace zan {

class HostLastError {
public:
    // Remembers the value the host left.
    HostLastError() : hostValue_(platform::ThreadLastError()) {}

    void Succeeded() const { platform::SetThreadLastError(hostValue_); }
    // succeeded: an object (or the type check's code) came back.
    void Report(bool succeeded, int code, platform::OpenError openError,
                const platform::MissingComponentWatch& watch) const;
    // For the reader exports: failure is the ZanFailureReason of the call
    // (ZAN_FAILURE_None when it succeeded).
    void ReportReader(bool succeeded, int code, uint32_t failure, const platform::MissingComponentWatch& watch) const;

private:
    uint32_t hostValue_;
};

}  // namespace zan
