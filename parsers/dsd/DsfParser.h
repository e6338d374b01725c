// DSD stream files (DSF): three chunks, each a four-character id and a
// little-endian u64 size of the whole chunk. "DSD " (28 bytes) gives the
// file size and the offset of an ID3v2 tag at the end of the file (0 when
// there is none); "fmt " the format version, format id (0: raw DSD),
// channel type and count, the sampling frequency (2822400 for DSD64), bits
// per sample (1: least significant bit first, 8: most significant bit
// first), the sample count per channel and the block size per channel;
// "data" the sound.
#pragma once

#include <cstdint>

#include "core/AudioFileParser.h"

namespace zan {

class DsfParser final : public AudioFileParser {
public:
    explicit DsfParser(SourceHandle* source);

protected:
    uint32_t LoadFile() override;
};

// Content detector (DsdDetectors.cpp): MediaDsf for the DSD and fmt chunks.
MediaTypeCode DetectDsf(SourceHandle& src, const char16_t* path);

}  // namespace zan
