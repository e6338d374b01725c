#include "api/Fallback.h"

#include "api/FamilyTable.h"
#include "api/Handover.h"
#include "api/OpenedFile.h"

namespace zan {

uint32_t ProbeParsers(SourceHandle& src, const char16_t* name, MediaTypeCode extensionCode, const ZanGuid* iid,
                      void** out) {
    for (const OrderStep& step : FallbackOrder()) {
        // The extension's own parser has already failed on the file.
        if (step.family->Serves(extensionCode)) continue;
        src.Seek(0, SeekBegin);
        if (step.only != nullptr && step.only(src, name) == 0) continue;
        src.Seek(0, SeekBegin);
        MediaParser* parser = step.family->make(&src, name);
        if (parser == nullptr) continue;
        if (static_cast<int32_t>(parser->Load()) < 0) {
            DestroyParser(parser);
            continue;
        }
        // The first parser that loads ends the probing, whether or not it
        // offers the interface asked for.
        uint32_t code = 0;
        return HandOver(parser, iid, out, &code) ? code : extensionCode;
    }
    return extensionCode;
}

uint32_t ProbeParsers(const char16_t* path, MediaTypeCode extensionCode, const ZanGuid* iid, void** out) {
    auto opened = OpenedFile::Open(path);
    if (!opened) return 0;
    return ProbeParsers(opened->handle, path, extensionCode, iid, out);
}

}  // namespace zan
