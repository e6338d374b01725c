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

}  // namespace zan
