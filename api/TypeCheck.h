// The road of zan_CheckMediaType: the extension's code, confirmed or
// replaced by the content detectors of the family table.
#pragma once

#include "core/MediaTypes.h"
#include "io/SourceHandle.h"

namespace zan {

// Runs the detector of extensionCode, then the probe order; the result is
// the first nonzero code, else extensionCode.
MediaTypeCode DetectContent(SourceHandle& src, MediaTypeCode extensionCode, const char16_t* path);
// Every probed detector in order, skipping the one of extensionCode; 0 if none.
MediaTypeCode ProbeAll(SourceHandle& src, MediaTypeCode extensionCode, const char16_t* path);

}  // namespace zan
