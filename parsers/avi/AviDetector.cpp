#include "core/Detector.h"
#include "io/ByteView.h"
#include "io/Readers.h"
#include "parsers/avi/AviParser.h"

namespace zan {

// With the AVI stereo switch on, the AVI parser tells a stereoscopic file
// (two video streams, 2048) from a plain one; otherwise, or when it cannot
// load the file, the RIFF form type decides.
MediaTypeCode DetectAviOrWav(SourceHandle& src, const char16_t* path) {
    if (const MediaTypeCode code = DetectByLoading<AviParser, LoadWhen::StereoSwitchOn>(src, path)) return code;
    ByteView file(src);
    if (file.FourCC() != FourCC("RIFF")) return 0;
    file.Skip(4);
    const uint32_t form = file.FourCC();
    if (form == FourCC("WAVE")) return MediaWav;
    if (form == FourCC("AVI ")) return MediaAvi;
    return 0;
}

}  // namespace zan
