#include "api/Handover.h"

namespace zan {

bool HandOver(MediaParser* parser, const ZanGuid* iid, void** out, uint32_t* code) {
    parser->DetachSource();
    IMediaInfo* media = parser->AsMediaInfo();
    media->AddRef();
    const uint32_t result = media->QueryInterface(iid, out);
    const bool ok = static_cast<int32_t>(result) >= 0;
    // Read before the last reference can go. For IMediaInfo and
    // IInfoAttributes this is what GetItem(1) through *out returns; for
    // IInfoObject, which has no GetItem, it is the same stored value.
    if (ok) *code = parser->ReportedType();
    media->Release();
    return ok;
}

}  // namespace zan
