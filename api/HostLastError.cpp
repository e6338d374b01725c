#include "api/HostLastError.h"

namespace zan {

void HostLastError::Report(bool succeeded, int code, platform::OpenError openError,
                           const platform::MissingComponentWatch& watch) const {
    if (succeeded) {
        Succeeded();
        return;
    }
    // The failed open set the system's reason, and nothing ran after it.
    if (openError != platform::OpenError::None) return;
    if (!watch.Missing().empty()) {
        platform::SetCallFailureLastError(platform::CallFailure::ComponentMissing);
    } else if (code != 0) {
        platform::SetCallFailureLastError(platform::CallFailure::Unreadable);
    } else {
        platform::SetCallFailureLastError(platform::CallFailure::NotRecognised);
    }
}

}  // namespace zan
