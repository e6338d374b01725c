#pragma once

#include <cstdint>

#include "zanMediaInfo.h"

namespace zan {

// The road of one request: extension, open, factory, Load, fallback.
// clearOut: set *out to null first (zan_GetMediaInfo does, the second
// export does not).
int GetMediaInfo(const char16_t* path, const ZanGuid* iid, void** out, bool clearOut);

// Extension code confirmed or replaced by the content detectors.
int CheckMediaType(const char16_t* path);

}  // namespace zan
