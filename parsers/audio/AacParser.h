// AAC audio in ADTS framing: the first two frame headers are checked, every
// further header is walked to count raw data blocks, and the duration is
// 1024 samples per block. One audio stream.
#pragma once

#include "core/MediaParser.h"

namespace zan {

class AacParser final : public MediaParser {
public:
    explicit AacParser(SourceHandle* source);

    // Blocks counted by the walk (the first frame's blocks are not counted).
    uint64_t BlockCount() const { return blocks; }

protected:
    uint32_t LoadFile() override;

private:
    uint64_t blocks = 0;
};

// Content detector (AacDetector.cpp): 10 for ADIF or chained ADTS frames.
MediaTypeCode DetectAac(SourceHandle& src, const char16_t* path);

}  // namespace zan
