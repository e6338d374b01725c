#include <algorithm>

#include "io/ByteView.h"
#include "parsers/elementary/AnnexBStream.h"
#include "parsers/elementary/ElementaryVideoParser.h"
#include "parsers/elementary/IvfHeader.h"
#include "parsers/elementary/Y4mHeader.h"

namespace zan {

// IVF and Y4M by their signatures; a byte stream by a start code at the
// start and a sequence parameter set in the first 64 KiB that reads.
MediaTypeCode DetectElementaryVideo(SourceHandle& src, const char16_t*) {
    ByteView file(src);
    const std::vector<uint8_t> head =
        file.Bytes(static_cast<size_t>(std::min<uint64_t>(file.Size(), ElementaryVideoParser::kHeadBytes)));
    if (elementary::IsIvf(head) || elementary::IsY4m(head)) return MediaVideoStream;
    if (elementary::StartsLikeAnnexB(head) && elementary::ReadAnnexB(head, false)) return MediaVideoStream;
    return 0;
}

}  // namespace zan
