/*
 * Finds a file's type code from its content, with the extension as first guess and last resort.
 * The extension's own detector is asked first, then the ranked detectors in probe order, and the
 * first nonzero code wins. All of them share one open handle.
 */
#include "api/TypeCheck.h"

#include "api/Extension.h"
#include "api/FamilyTable.h"
#include "api/MediaInfoRequest.h"
#include "api/OpenedFile.h"

namespace zan {

MediaTypeCode ProbeAll(SourceHandle& src, MediaTypeCode extensionCode, const char16_t* path) {
    for (const FamilyRow* row : ProbeOrder()) {
        if (row->probeSkip == extensionCode) continue;
        // Each detector starts at offset 0, wherever the one before it left the handle.
        src.Seek(0, SeekBegin);
        const MediaTypeCode code = row->detect(src, path);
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
    // For an unlisted extension extensionCode is 0, so the result is then 0 when no detector
    // recognises the content.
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
