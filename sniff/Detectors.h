// Content detectors: each looks at the file behind the handle and returns
// the media type code it recognises, or 0. A detector that builds a parser
// destroys it before returning. Which detector confirms which extension,
// and the order in which they are probed, is the family table's
// (api/FamilyTable.cpp).
#pragma once

#include "core/MediaTypes.h"
#include "io/SourceHandle.h"

namespace zan {

using Detector = MediaTypeCode (*)(SourceHandle& src, const char16_t* path);

MediaTypeCode DetectAac(SourceHandle& src, const char16_t* path);
MediaTypeCode DetectAmr(SourceHandle& src, const char16_t* path);
MediaTypeCode DetectAsf(SourceHandle& src, const char16_t* path);
MediaTypeCode DetectAviOrWav(SourceHandle& src, const char16_t* path);
MediaTypeCode DetectDvrMs(SourceHandle& src, const char16_t* path);
MediaTypeCode DetectFlv(SourceHandle& src, const char16_t* path);
MediaTypeCode DetectImage(SourceHandle& src, const char16_t* path);
MediaTypeCode DetectMatroska(SourceHandle& src, const char16_t* path);
MediaTypeCode DetectMp4(SourceHandle& src, const char16_t* path);
MediaTypeCode DetectMpegAudio(SourceHandle& src, const char16_t* path);
MediaTypeCode DetectMpegStream(SourceHandle& src, const char16_t* path);
MediaTypeCode DetectOgg(SourceHandle& src, const char16_t* path);
MediaTypeCode DetectPictureTag(SourceHandle& src, const char16_t* path);
MediaTypeCode DetectRealMedia(SourceHandle& src, const char16_t* path);
MediaTypeCode DetectSwf(SourceHandle& src, const char16_t* path);
MediaTypeCode DetectWav(SourceHandle& src, const char16_t* path);

}  // namespace zan
