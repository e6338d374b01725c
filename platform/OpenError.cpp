/*
 * Turns an open result into a constant phrase that the caller must not free.
 */
#include "platform/Platform.h"

namespace zan::platform {

const char* OpenErrorText(OpenError error) {
    switch (error) {
        case OpenError::None: return "opened";
        case OpenError::NotFound: return "no such file";
        case OpenError::NotAFile: return "not a regular file";
        case OpenError::AccessDenied: return "access denied";
        case OpenError::SharingViolation: return "sharing violation (another program holds the file open)";
        // Leaves the switch for the shared fallback, which also answers values outside the
        // enumerators.
        case OpenError::Other: break;
    }
    return "the system refused to open it";
}

}  // namespace zan::platform
