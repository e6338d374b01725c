// AC-3 or E-AC-3 sync frames chained from offset 0 (the first kConfirmFrames
// of them, or all when the file is shorter).
#include <algorithm>
#include <vector>

#include "io/ByteView.h"
#include "parsers/ac3/Ac3Parser.h"

namespace zan {

MediaTypeCode DetectAc3(SourceHandle& src, const char16_t*) {
    ByteView file(src);
    uint8_t sync[2];
    if (!file.Read(sync, sizeof sync) || sync[0] != 0x0B || sync[1] != 0x77) return 0;
    file.Seek(0);
    // Three of the largest frames fit in 12 KiB.
    const std::vector<uint8_t> head = file.Bytes(static_cast<size_t>(std::min<uint64_t>(file.Size(), 12u << 10)));
    return Ac3Parser::WalkFrames(head) ? MediaAc3 : 0;
}

}  // namespace zan
