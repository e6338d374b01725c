#include "api/Extension.h"
#include "api/MediaInfoRequest.h"
#include "api/OpenedFile.h"
#include "api/ParserRegistry.h"
#include "sniff/Detectors.h"

namespace zan {
namespace {

struct DetectorRow {
    CodeSet codes;
    Detector detect;
};

// The detector that confirms an extension's code.
constexpr DetectorRow kDetectorByExtension[] = {
    {{MediaWav}, &DetectWav},
    {{MediaMpegAudio, MediaMp3}, &DetectMpegAudio},
    {{MediaAac}, &DetectAac},
    {{MediaAmr}, &DetectAmr},
    {{MediaAttachedPicture}, &DetectPictureTag},
    {{MediaAvi}, &DetectAviOrWav},
    {{MediaM4a, MediaQuickTime, MediaMp4}, &DetectMp4},
};

struct ProbeRow {
    Detector detect;
    MediaTypeCode skipFor;  // the extension code whose detector this is
};

// Probe order when the extension's own detector says no. Cheap signature
// tests come before the scans; the image and picture-tag detectors are
// never probed.
constexpr ProbeRow kProbeOrder[] = {
    {&DetectAac, MediaAac},
    {&DetectAviOrWav, MediaAvi},
    {&DetectMpegAudio, MediaMp3},
    {&DetectWav, MediaWav},
    {&DetectMp4, MediaMp4},
    {&DetectAmr, MediaAmr},
};

}  // namespace

MediaTypeCode ProbeAll(SourceHandle& src, MediaTypeCode extensionCode, const char16_t* path) {
    for (const ProbeRow& row : kProbeOrder) {
        if (row.skipFor == extensionCode) continue;
        src.Seek(0, SeekBegin);
        const MediaTypeCode code = row.detect(src, path);
        if (code != 0) return code;
    }
    return 0;
}

MediaTypeCode DetectContent(SourceHandle& src, MediaTypeCode extensionCode, const char16_t* path) {
    for (const DetectorRow& row : kDetectorByExtension) {
        if (!InCodeSet(row.codes, extensionCode)) continue;
        src.Seek(0, SeekBegin);
        const MediaTypeCode code = row.detect(src, path);
        if (code != 0) return code;
        break;
    }
    const MediaTypeCode probed = ProbeAll(src, extensionCode, path);
    return probed != 0 ? probed : extensionCode;
}

int CheckMediaType(const char16_t* path) {
    if (path == nullptr) return 0;
    const MediaTypeCode extensionCode = MediaTypeFromExtension(path);
    // WTV is recognised by name alone; the file is not opened.
    if (extensionCode == MediaWtv) return static_cast<int>(MediaWtv);
    auto opened = OpenedFile::Open(path);
    if (!opened) return 0;
    return static_cast<int>(DetectContent(opened->handle, extensionCode, path));
}

}  // namespace zan
