#include <memory>
#include <new>

#include "parsers/picture/ImageParser.h"
#include "sniff/Detectors.h"

namespace zan {

// Pictures are confirmed by their import plug-in: the code is what the
// parser settled on (256, or 1792 for a stereo picture).
MediaTypeCode DetectImage(SourceHandle& src, const char16_t* path) {
    std::unique_ptr<ImageParser> parser;
    try {
        parser = std::make_unique<ImageParser>(&src, path);
    } catch (const std::bad_alloc&) {
        return 0;
    }
    if (static_cast<int32_t>(parser->Load()) < 0) return 0;
    return parser->MediaType();
}

}  // namespace zan
