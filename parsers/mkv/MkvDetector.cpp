#include "io/ByteView.h"
#include "parsers/mkv/Ebml.h"
#include "parsers/mkv/MkvIds.h"
#include "parsers/mkv/MkvParser.h"

namespace zan {

// An EBML header followed at once by a Segment.
MediaTypeCode DetectMatroska(SourceHandle& src, const char16_t*) {
    ByteView file(src);
    if (file.BE32() != mkv::kEbmlHeader) return 0;
    uint64_t headerSize = 0;
    if (!ReadEbmlSize(file, &headerSize) || !file.Skip(headerSize)) return 0;
    return file.BE32() == mkv::kSegment ? MediaMatroska : 0;
}

}  // namespace zan
