#include <memory>
#include <new>

#include "io/Readers.h"
#include "parsers/ogg/OggParser.h"
#include "sniff/Detectors.h"

namespace zan {

// "OggS" at the start, then the parser decides between audio (8), video
// (521) and Theora (526).
MediaTypeCode DetectOgg(SourceHandle& src, const char16_t* path) {
    src.Seek(0, SeekBegin);
    if (ReadBE32(src) != FourCC("OggS")) return 0;
    src.Seek(0, SeekBegin);
    std::unique_ptr<OggParser> parser;
    try {
        parser = std::make_unique<OggParser>(&src);
    } catch (const std::bad_alloc&) {
        return 0;
    }
    if (static_cast<int32_t>(parser->Load()) < 0) return 0;
    return parser->ReportedType();
}

}  // namespace zan
