// The exported functions and the library entry point.
#include <cstdint>

#include "api/HostLastError.h"
#include "api/MediaInfoRequest.h"
#include "api/PathDescription.h"
#include "api/ReaderRequest.h"
#include "platform/ComponentCache.h"
#include "platform/Platform.h"
#include "zanMediaInfo.h"

#if defined(_WIN32)
#include <windows.h>

extern "C" BOOL WINAPI DllMain(HINSTANCE instance, DWORD reason, LPVOID reserved) {
    // Stored on every notification. At unload the component cache frees
    // the components it loaded (static destructors run after this), unless
    // the process is ending (reserved not null): then they are left to the
    // system, as freeing libraries while a process ends is not safe.
    zan::platform::SetModuleHandle(instance);
    if (reason == DLL_PROCESS_DETACH && reserved != nullptr) zan::platform::LeaveComponentsToProcessExit();
    return TRUE;
}
#endif

namespace {

const char16_t* Text(const zan_char* path) { return reinterpret_cast<const char16_t*>(path); }

// The first two exports: the object the iid names, the last error as
// api/HostLastError.h tells.
int ObjectFor(const zan_char* path, const ZanGuid* iid, void** out) {
    if (out != nullptr) *out = nullptr;
    const zan::HostLastError lastError;
    try {
        const zan::platform::MissingComponentWatch watch;
        zan::platform::OpenError openError = zan::platform::OpenError::None;
        const int code = zan::GetMediaInfo(Text(path), iid, out, &openError);
        lastError.Report(out != nullptr && *out != nullptr, code, openError, watch);
        return code;
    } catch (...) {
        return 0;
    }
}

}  // namespace

extern "C" {

ZAN_API int ZAN_STDCALL zan_GetMediaInfo(const zan_char* path, IMediaInfo** out) {
    return ObjectFor(path, &ZAN_IID_IMediaInfo, reinterpret_cast<void**>(out));
}

// *out is null whenever no interface is handed back, as in the first
// export: a host never sees a stale pointer after a failure.
ZAN_API int ZAN_STDCALL zan_GetMediaInfo2(const zan_char* path, const ZanGuid* iid, void** out) {
    if (iid == nullptr) {
        if (out != nullptr) *out = nullptr;
        return 0;
    }
    return ObjectFor(path, iid, out);
}

ZAN_API int ZAN_STDCALL zan_CheckMediaType(const zan_char* path) {
    const zan::HostLastError lastError;
    try {
        const zan::platform::MissingComponentWatch watch;
        zan::platform::OpenError openError = zan::platform::OpenError::None;
        const int code = zan::CheckMediaType(Text(path), &openError);
        lastError.Report(code != 0, code, openError, watch);
        return code;
    } catch (...) {
        return 0;
    }
}

// Beyond the original three: the JSON description (see the header).
ZAN_API int ZAN_STDCALL zan_DescribeJson(const zan_char* path, char* buffer, uint32_t size, uint32_t* length) {
    if (buffer == nullptr) size = 0;
    // The reason of a failure is in the text; the last error stays the host's.
    const zan::HostLastError lastError;
    try {
        int code = 0;
        const size_t needed = zan::DescribePathJson(Text(path), buffer, size, &code);
        if (length != nullptr) *length = needed > UINT32_MAX ? UINT32_MAX : static_cast<uint32_t>(needed);
        lastError.Succeeded();
        return code;
    } catch (...) {
        // Out of memory: nothing described, nothing written.
        if (size != 0) buffer[0] = '\0';
        if (length != nullptr) *length = 0;
        return 0;
    }
}

ZAN_API uint32_t ZAN_STDCALL zan_DescribeJsonList(const zan_char* paths, char* buffer, uint32_t size,
                                                  uint32_t* length, int32_t* codes) {
    if (buffer == nullptr) size = 0;
    const zan::HostLastError lastError;
    try {
        size_t written = 0;
        const uint32_t count = zan::DescribePathListJson(Text(paths), buffer, size, &written, codes);
        if (length != nullptr) *length = written > UINT32_MAX ? UINT32_MAX : static_cast<uint32_t>(written);
        lastError.Succeeded();
        return count;
    } catch (...) {
        if (size != 0) buffer[0] = '\0';
        if (length != nullptr) *length = 0;
        return 0;
    }
}

// Beyond the original: the same for a host's reader instead of a path.
ZAN_API int ZAN_STDCALL zan_GetMediaInfoFromReader(const ZanReader* reader, const ZanGuid* iid, void** out) {
    if (out != nullptr) *out = nullptr;
    const zan::HostLastError lastError;
    try {
        const zan::platform::MissingComponentWatch watch;
        zan::ReaderOutcome outcome;
        const int code = zan::GetMediaInfoFromReader(reader, iid, out, &outcome);
        lastError.ReportReader(out != nullptr && *out != nullptr, code, outcome.failure, watch);
        return code;
    } catch (...) {
        return 0;
    }
}

ZAN_API int ZAN_STDCALL zan_CheckMediaTypeFromReader(const ZanReader* reader) {
    const zan::HostLastError lastError;
    try {
        const zan::platform::MissingComponentWatch watch;
        zan::ReaderOutcome outcome;
        const int code = zan::CheckMediaTypeFromReader(reader, &outcome);
        lastError.ReportReader(code != 0, code, outcome.failure, watch);
        return code;
    } catch (...) {
        return 0;
    }
}

ZAN_API int ZAN_STDCALL zan_DescribeJsonFromReader(const ZanReader* reader, char* buffer, uint32_t size,
                                                   uint32_t* length) {
    if (buffer == nullptr) size = 0;
    const zan::HostLastError lastError;
    try {
        int code = 0;
        const size_t needed = zan::DescribeReaderJson(reader, buffer, size, &code);
        if (length != nullptr) *length = needed > UINT32_MAX ? UINT32_MAX : static_cast<uint32_t>(needed);
        lastError.Succeeded();
        return code;
    } catch (...) {
        if (size != 0) buffer[0] = '\0';
        if (length != nullptr) *length = 0;
        return 0;
    }
}

}  // extern "C"
