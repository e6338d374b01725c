// Presentation documents (code 524: PPT, PPTX, PPS and their kin). The
// document is read by the import plug-in SlideIngest from the folder
// AddOn_Ingest beside the library, which opens it as a clip; the parser
// reports the clip's picture stream (one video stream of uncompressed
// pictures the size of a slide) and its duration.
//
// The parser reads no bytes itself: the plug-in reads the document through
// the parser's source.
#pragma once

#include <string>

#include "core/MediaParser.h"
#include "platform/ImportPlugin.h"

struct ImportClip;

namespace zan {

class PresentationParser final : public MediaParser {
public:
    PresentationParser(SourceHandle* source, const char16_t* path);
    // Built on a path alone: the plug-in opens the file by its path.
    explicit PresentationParser(const char16_t* path) : PresentationParser(nullptr, path) {}

protected:
    uint32_t LoadFile() override;

private:
    uint32_t OpenClip(platform::ImportPlugin& plugin, ImportClip** clip);
    void TakeClip(ImportClip* clip);

    std::u16string path;
};

// Content detector (PresentationDetector.cpp): 524 for a ZIP package or a
// compound file in which the slide component finds slides.
MediaTypeCode DetectPresentation(SourceHandle& src, const char16_t* path);

}  // namespace zan
