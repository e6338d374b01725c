// Content detectors: each looks at the file behind the handle and returns
// the media type code it recognises, or 0. A detector that builds a parser
// destroys it before returning.
#pragma once

#include "core/MediaTypes.h"
#include "io/SourceHandle.h"

namespace zan {

using Detector = MediaTypeCode (*)(SourceHandle& src, const char16_t* path);

MediaTypeCode DetectAac(SourceHandle& src, const char16_t* path);
MediaTypeCode DetectAmr(SourceHandle& src, const char16_t* path);
MediaTypeCode DetectMpegAudio(SourceHandle& src, const char16_t* path);
MediaTypeCode DetectWav(SourceHandle& src, const char16_t* path);
MediaTypeCode DetectAviOrWav(SourceHandle& src, const char16_t* path);
MediaTypeCode DetectPictureTag(SourceHandle& src, const char16_t* path);
MediaTypeCode DetectMp4(SourceHandle& src, const char16_t* path);

// Runs the detector of extensionCode, then the probe order; the result is
// the first nonzero code, else extensionCode.
MediaTypeCode DetectContent(SourceHandle& src, MediaTypeCode extensionCode, const char16_t* path);
// Every probed detector in order, skipping the one of extensionCode; 0 if none.
MediaTypeCode ProbeAll(SourceHandle& src, MediaTypeCode extensionCode, const char16_t* path);

}  // namespace zan
