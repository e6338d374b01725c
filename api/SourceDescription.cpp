#include "api/SourceDescription.h"

#include "api/FamilyTable.h"
#include "api/MediaInfoRequest.h"
#include "api/TypeCheck.h"
#include "core/DescriptionJson.h"

namespace zan {
namespace {

// Drops the reference a description holds, however writing it ends.
struct ReleaseWhenDone {
    Description& d;
    ~ReleaseWhenDone() {
        if (d.object != nullptr) d.object->AsMediaInfo()->Release();
        d.object = nullptr;
    }
};

}  // namespace

MediaTypeCode StartingType(SourceHandle& src, const char16_t* name, TypeFrom typeFrom) {
    if (typeFrom == TypeFrom::Name) return MediaTypeFromExtension(name);
    src.Seek(0, SeekBegin);
    return DetectContent(src, MediaUnknown, name);
}

void DescribeSource(SourceHandle& src, const char16_t* name, TypeFrom typeFrom, Description& d) {
    const MediaTypeCode startCode = StartingType(src, name, typeFrom);
    if (startCode == MediaUnknown) {
        d.failure = ZAN_FAILURE_NotRecognised;
        // Not read, as zan_GetMediaInfo would not; but what the type check
        // makes of the content helps whoever named the file. (Without a
        // name the content check has just said nothing.)
        if (typeFrom == TypeFrom::Name) {
            d.looksLike = DetectContent(src, MediaUnknown, name);
            d.looksLikeExtension = SuggestedExtension(d.looksLike);
        }
        return;
    }
    src.Seek(0, SeekBegin);
    IMediaInfo* media = nullptr;
    d.code = LoadSource(src, name, startCode, &ZAN_IID_IMediaInfo, reinterpret_cast<void**>(&media));
    // Every information object is a MediaParser.
    d.object = static_cast<MediaParser*>(media);
    if (d.object != nullptr) return;
    d.noParser = FindParserFactory(startCode) == nullptr;
    d.failure = d.code == 0 ? ZAN_FAILURE_NotRecognised : ZAN_FAILURE_Unreadable;
}

size_t WriteDescription(Description& d, const platform::MissingComponentWatch& watch, char* buffer,
                        size_t capacity) {
    const ReleaseWhenDone release{d};
    d.missingComponents = watch.Missing();
    if (d.object == nullptr && d.failure == ZAN_FAILURE_Unreadable && !d.missingComponents.empty()) {
        d.failure = ZAN_FAILURE_ComponentMissing;
    }
    return DescriptionJson(d).Write(buffer, capacity);
}

}  // namespace zan
