#include <algorithm>

#include "formats/DvFrame.h"
#include "io/ByteView.h"
#include "parsers/dv/DvParser.h"

namespace zan {

// DV has no signature: the first blocks must be those of a DIF sequence,
// each of its section type in its place.
MediaTypeCode DetectDv(SourceHandle& src, const char16_t*) {
    ByteView file(src);
    const std::vector<uint8_t> head = file.Bytes(static_cast<size_t>(std::min<uint64_t>(file.Size(), 8 * dv::kBlockSize)));
    return dv::IsDifSequenceStart(head) ? MediaDv : 0;
}

}  // namespace zan
