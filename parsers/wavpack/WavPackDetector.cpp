// A WavPack block header at the start of the file (after ID3v2 tags, which
// a few writers put there).
#include "io/ByteView.h"
#include "parsers/tags/TagReaders.h"
#include "parsers/wavpack/WavPackParser.h"

namespace zan {

MediaTypeCode DetectWavPack(SourceHandle& src, const char16_t*) {
    ByteView file(src);
    SkipLeadingId3v2Tags(file);
    uint8_t head[WavPackParser::kHeaderSize];
    if (!file.Read(head, sizeof head)) return 0;
    return WavPackParser::ParseBlockHeader(head) ? MediaWavPack : 0;
}

}  // namespace zan
