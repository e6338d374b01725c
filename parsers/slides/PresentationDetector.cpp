#include <cstring>

#include "core/Detector.h"
#include "io/ByteView.h"
#include "parsers/slides/PresentationParser.h"

namespace zan {
namespace {

// The two containers of presentations: a ZIP package (a local file header
// first) and a compound file (its 8-byte header signature).
constexpr uint8_t kZipLocalHeader[4] = {'P', 'K', 3, 4};
constexpr uint8_t kCompoundFile[8] = {0xD0, 0xCF, 0x11, 0xE0, 0xA1, 0xB1, 0x1A, 0xE1};

}  // namespace

// Documents, spreadsheets and plain archives use the same containers, so
// the signature only decides whether the slide component is asked; the
// file is a presentation when it finds the slides' size in it.
MediaTypeCode DetectPresentation(SourceHandle& src, const char16_t* path) {
    ByteView file(src);
    uint8_t head[sizeof kCompoundFile];
    if (!file.Read(head, sizeof head)) return 0;
    const bool package = std::memcmp(head, kZipLocalHeader, sizeof kZipLocalHeader) == 0;
    const bool compound = std::memcmp(head, kCompoundFile, sizeof kCompoundFile) == 0;
    if (!package && !compound) return 0;
    return DetectByLoading<PresentationParser>(src, path);
}

}  // namespace zan
