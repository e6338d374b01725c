// The splitter's one export.
#include "SplitterObjects.h"

#if defined(_WIN32)
#define SPLITTER_EXPORT extern "C"
#else
#define SPLITTER_EXPORT extern "C" __attribute__((visibility("default")))
#endif

SPLITTER_EXPORT int32_t ZAN_STDCALL CreateSplitterFactory(SplitterObject** factory) {
    if (factory == nullptr) return static_cast<int32_t>(0x80004003u);
    *factory = zan::splitter::CreateFactory();
    // The factory arrives holding one reference, which the caller must release; null means the
    // allocation failed, and the result is then negative as int32.
    return *factory != nullptr ? 0 : static_cast<int32_t>(0x80004005u);
}
