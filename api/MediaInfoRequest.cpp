#include "api/MediaInfoRequest.h"

#include "api/Fallback.h"
#include "api/FamilyTable.h"
#include "api/Handover.h"
#include "api/OpenedFile.h"

namespace zan {

int GetMediaInfo(const char16_t* path, const ZanGuid* iid, void** out, platform::OpenError* openError) {
    if (path == nullptr || out == nullptr) return 0;
    *out = nullptr;
    const MediaTypeCode extensionCode = MediaTypeFromExtension(path);
    if (extensionCode == MediaUnknown) return 0;
    auto opened = OpenedFile::Open(path, openError);
    if (!opened) return 0;
    // The file closes when `opened` goes out of scope, after the parser
    // has been detached from it.
    return LoadOpenedFile(*opened, path, extensionCode, iid, out);
}

int LoadOpenedFile(OpenedFile& opened, const char16_t* path, MediaTypeCode extensionCode, const ZanGuid* iid,
                   void** out) {
    const ParserFactory make = FindParserFactory(extensionCode);
    MediaParser* parser = make != nullptr ? make(&opened.handle, path) : nullptr;
    if (parser == nullptr) return static_cast<int>(extensionCode);

    if (static_cast<int32_t>(parser->Load()) < 0) {
        DestroyParser(parser);
        return static_cast<int>(ProbeParsers(path, extensionCode, iid, out));
    }
    uint32_t code = 0;
    return HandOver(parser, iid, out, &code) ? static_cast<int>(code) : 0;
}

}  // namespace zan
