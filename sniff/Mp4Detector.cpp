#include <memory>
#include <new>

#include "parsers/mp4/Mp4Parser.h"
#include "sniff/Detectors.h"

namespace zan {

// The MP4 family is told apart (517, 4, 515, 2053) only by loading it.
MediaTypeCode DetectMp4(SourceHandle& src, const char16_t* path) {
    src.Seek(0, SeekBegin);
    std::unique_ptr<Mp4Parser> parser;
    try {
        parser = std::make_unique<Mp4Parser>(&src, path);
    } catch (const std::bad_alloc&) {
        return 0;
    }
    if (static_cast<int32_t>(parser->Load()) < 0) return 0;
    return parser->MediaType();
}

}  // namespace zan
