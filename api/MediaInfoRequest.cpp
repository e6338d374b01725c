/*
 * Picks a parser by the path's extension, loads it on the opened file and hands it over, or lets
 * the fallback probe the same source when loading fails. An unlisted extension ends with 0 before
 * the file is opened.
 */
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
    return LoadSource(opened->handle, path, extensionCode, iid, out);
}

int LoadSource(SourceHandle& src, const char16_t* name, MediaTypeCode code, const ZanGuid* iid, void** out) {
    const ParserFactory make = FindParserFactory(code);
    MediaParser* parser = make != nullptr ? make(&src, name) : nullptr;
    if (parser == nullptr) return static_cast<int>(code);

    if (static_cast<int32_t>(parser->Load()) < 0) {
        DestroyParser(parser);
        return static_cast<int>(ProbeParsers(src, name, code, iid, out));
    }
    uint32_t result = 0;
    // A parser that loaded but lacks the interface gives 0 without a fallback, whereas
    // ProbeParsers returns the extension's code in that case.
    return HandOver(parser, iid, out, &result) ? static_cast<int>(result) : 0;
}

}  // namespace zan
