// DTS core frames (any of the four stored forms) chained from offset 0.
#include <algorithm>
#include <vector>

#include "formats/DtsHeader.h"
#include "io/ByteView.h"
#include "parsers/dts/DtsParser.h"

namespace zan {

MediaTypeCode DetectDts(SourceHandle& src, const char16_t*) {
    ByteView file(src);
    uint8_t head[DtsHeader::kStoredBytes];
    if (!file.Read(head, sizeof head) || !ParseDtsHeader(head)) return 0;
    file.Seek(0);
    // Three of the largest core frames (16 KiB each) and their extensions.
    const std::vector<uint8_t> window = file.Bytes(static_cast<size_t>(std::min<uint64_t>(file.Size(), DtsParser::kWindow)));
    return DtsParser::WalkFrames(window) ? MediaDts : 0;
}

}  // namespace zan
