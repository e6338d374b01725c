// Raw DV files (code 528, beyond the original table): DV frames one after
// the other, as camcorders and capture tools write them. The first frame's
// header, VAUX and AAUX packs give the system, the picture, its shape and
// the sound (formats/DvFrame.h); every frame of a file has the same size,
// so the file's size gives the frame count and the duration.
#pragma once

#include "core/MediaParser.h"

namespace zan {

class DvParser final : public MediaParser {
public:
    explicit DvParser(SourceHandle* source);

protected:
    uint32_t LoadFile() override;
};

// Content detector (DvDetector.cpp): 528 when the file starts with the
// blocks of a DIF sequence.
MediaTypeCode DetectDv(SourceHandle& src, const char16_t* path);

}  // namespace zan
