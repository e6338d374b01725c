#include "formats/PictureSignatures.h"
#include "io/ByteView.h"
#include "parsers/picture/ImageParser.h"

namespace zan {

MediaTypeCode DetectPictureSignature(SourceHandle& src, const char16_t*) {
    return IdentifyPicture(ByteView(src)) != PictureSignature::None ? MediaImage : MediaUnknown;
}

}  // namespace zan
