// DVR-MS recordings: an ASF file whose audio is kept in Binary Media
// streams with a media type block. The same objects as in ASF files are
// read, except the Header Extension (no bit rates or frame rates, no
// metadata records, no stereo signalling); every file is reported as 523.
#pragma once

#include "core/MediaParser.h"
#include "parsers/asf/AsfMusicTags.h"
#include "parsers/asf/AsfObjects.h"
#include "parsers/asf/AsfStreams.h"

namespace zan {

class DvrMsParser final : public MediaParser {
public:
    explicit DvrMsParser(SourceHandle* source);

protected:
    uint32_t LoadFile() override;

private:
    asf::Step VisitObject(const asf::Object& object, ByteView& body);
    void ReadContentDescription(ByteView& body);
    void ReadExtendedContentDescription(ByteView& body);

    asf::AsfStreams streams_;
    asf::AsfMusicTags musicTags_{attributes};
};

// Content detector (DvrMsDetector.cpp): 523 for any ASF header.
MediaTypeCode DetectDvrMs(SourceHandle& src, const char16_t* path);

}  // namespace zan
