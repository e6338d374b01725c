#pragma once

#include <cstdint>

#include "core/MediaTypes.h"
#include "io/SourceHandle.h"
#include "platform/Platform.h"
#include "zanMediaInfo.h"

namespace zan {

// The road of one request: extension, open, factory, Load, fallback. *out
// is null whenever no interface comes back; *openError (when given) says
// why the file could not be opened, None when it was or was not tried.
int GetMediaInfo(const char16_t* path, const ZanGuid* iid, void** out, platform::OpenError* openError = nullptr);

// The same road from the factory on, for a source positioned at 0 whose
// name (a path, or a host reader's name; empty for none) gave code (not 0):
// the factory's parser, then the fallback on the same source.
int LoadSource(SourceHandle& src, const char16_t* name, MediaTypeCode code, const ZanGuid* iid, void** out);

// Extension code confirmed or replaced by the content detectors; *openError
// as for GetMediaInfo.
int CheckMediaType(const char16_t* path, platform::OpenError* openError = nullptr);

}  // namespace zan
