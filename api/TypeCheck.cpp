/*
 * Finds a media type from content, using the extension as a first guess and as the last resort.
 * The extension's own detector runs first, then the other families in probe order, and the first
 * nonzero code wins. Detectors move the source, so it is rewound before each one.
 */
#include "api/TypeCheck.h"

#include "api/FamilyTable.h"
#include "api/MediaInfoRequest.h"
#include "api/OpenedFile.h"

namespace zan {

MediaTypeCode ProbeAll(SourceHandle& src, MediaTypeCode extensionCode, const char16_t* path) {
    for (const OrderStep& step : ProbeOrder()) {
        // The extension's own detector has already said no.
        if (step.family->Serves(extensionCode)) continue;
        src.Seek(0, SeekBegin);
        // A step may carry a precondition that reads the source too, hence the second rewind
        // below.
        if (step.only != nullptr && step.only(src, path) == 0) continue;
        src.Seek(0, SeekBegin);
        const MediaTypeCode code = step.family->detect(src, path);
        if (code != 0) return code;
    }
    return 0;
}

MediaTypeCode DetectContent(SourceHandle& src, MediaTypeCode extensionCode, const char16_t* path) {
    if (const Detector detect = FindDetector(extensionCode)) {
        src.Seek(0, SeekBegin);
        const MediaTypeCode code = detect(src, path);
        if (code != 0) return code;
    }
    const MediaTypeCode probed = ProbeAll(src, extensionCode, path);
    return probed != 0 ? probed : extensionCode;
}

int CheckMediaType(const char16_t* path, platform::OpenError* openError) {
    if (path == nullptr) return 0;
    const MediaTypeCode extensionCode = MediaTypeFromExtension(path);
    const FamilyRow* family = FindFamily(extensionCode);
    // Returns before the file is opened, so a path that does not exist still gets its extension's
    // code.
    if (family != nullptr && family->byNameOnly) return static_cast<int>(extensionCode);
    auto opened = OpenedFile::Open(path, openError);
    if (!opened) return 0;
    return static_cast<int>(DetectContent(opened->handle, extensionCode, path));
}

}  // namespace zan
