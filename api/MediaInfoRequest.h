#pragma once

#include <cstdint>

#include "zanMediaInfo.h"

namespace zan {

// The road of one request: extension, open, factory, Load, fallback. *out
// is null whenever no interface comes back.
int GetMediaInfo(const char16_t* path, const ZanGuid* iid, void** out);

// Extension code confirmed or replaced by the content detectors.
int CheckMediaType(const char16_t* path);

}  // namespace zan
