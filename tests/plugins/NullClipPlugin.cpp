// A picture import plug-in that misbehaves for the tests: it reports
// success (status 1) without handing out a clip.
#include "plugins/Ingest/ImportClip.h"

extern "C" uint32_t ZAN_STDCALL zanImport_CreateClip(const zan_char*, const ZanGuid*, void** clip, uint32_t) {
    if (clip != nullptr) *clip = nullptr;
    return 1;
}
