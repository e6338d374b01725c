#pragma once

#include <cstdint>

#include "core/MediaTypes.h"
#include "platform/Platform.h"
#include "zanMediaInfo.h"

namespace zan {

// The road of one request: extension, open, factory, Load, fallback. *out
// is null whenever no interface comes back; *openError (when given) says
// why the file could not be opened, None when it was or was not tried.
int GetMediaInfo(const char16_t* path, const ZanGuid* iid, void** out, platform::OpenError* openError = nullptr);

struct OpenedFile;
// The same road from the factory on, for a file already opened (positioned
// at 0) whose extension gave extensionCode (not 0).
int LoadOpenedFile(OpenedFile& opened, const char16_t* path, MediaTypeCode extensionCode, const ZanGuid* iid,
                   void** out);

// Extension code confirmed or replaced by the content detectors; *openError
// as for GetMediaInfo.
int CheckMediaType(const char16_t* path, platform::OpenError* openError = nullptr);

}  // namespace zan
