// Attached-picture files: a 20-byte header giving the size of the picture
// that follows. Only the header is read.
#pragma once

#include "core/MediaParser.h"

namespace zan {

class PictureTagParser final : public PictureParserBase {
public:
    explicit PictureTagParser(SourceHandle* source);

    MediaTypeCode MediaType() const { return mediaType; }

protected:
    uint32_t LoadFile() override;

private:
    MediaTypeCode mediaType = 0;
};

// Content detector (PictureTagDetector.cpp): 257 for the picture header.
MediaTypeCode DetectPictureTag(SourceHandle& src, const char16_t* path);

}  // namespace zan
