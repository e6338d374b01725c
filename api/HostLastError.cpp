/*
 * Turns a call's outcome into the thread's last error. The first matching cause wins: success,
 * then a failed open, a missing component, and last the returned code.
 */
#include "api/HostLastError.h"

#include "zanMediaInfo.h"

namespace zan {

void HostLastError::Report(bool succeeded, int code, platform::OpenError openError,
                           const platform::MissingComponentWatch& watch) const {
    if (succeeded) {
        Succeeded();
        return;
    }
    // The failed open set the system's reason, and nothing ran after it.
    if (openError != platform::OpenError::None) return;
    // Tested before the code, which a missing component can leave at either value: a code of 517
    // would otherwise report Unreadable, and 0 NotRecognised.
    if (!watch.Missing().empty()) {
        platform::SetCallFailureLastError(platform::CallFailure::ComponentMissing);
    } else if (code != 0) {
        platform::SetCallFailureLastError(platform::CallFailure::Unreadable);
    } else {
        platform::SetCallFailureLastError(platform::CallFailure::NotRecognised);
    }
}

void HostLastError::ReportReader(bool succeeded, int code, uint32_t failure,
                                 const platform::MissingComponentWatch& watch) const {
    if (!succeeded && failure == ZAN_FAILURE_InvalidReader) {
        platform::SetCallFailureLastError(platform::CallFailure::InvalidReader);
    } else if (!succeeded && failure == ZAN_FAILURE_ReadFailed) {
        platform::SetCallFailureLastError(platform::CallFailure::ReadFailed);
    } else {
        // A reader call opens no path; None keeps Report from returning early with the last error
        // untouched.
        Report(succeeded, code, platform::OpenError::None, watch);
    }
}

}  // namespace zan
