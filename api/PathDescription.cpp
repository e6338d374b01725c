/*
 * Turns file paths into JSON text: one object for a single path, one line for each path of a list.
 * A Description gathers the outcome, either the reason the open failed or the size, time and
 * content of the opened file. Both cases end in WriteDescription, which produces the text and
 * drops the information object. The list function runs the single one on what is left of the
 * buffer.
 */
#include "api/PathDescription.h"

#include <string>
#include <string_view>

#include "api/OpenedFile.h"
#include "api/SourceDescription.h"
#include "core/Description.h"
#include "platform/ComponentCache.h"

namespace zan {
namespace {

// Reasons without a case of their own, None included, become ZAN_FAILURE_OpenFailed.
uint32_t OpenFailure(platform::OpenError why) {
    switch (why) {
        case platform::OpenError::NotFound: return ZAN_FAILURE_NotFound;
        case platform::OpenError::NotAFile: return ZAN_FAILURE_NotAFile;
        case platform::OpenError::AccessDenied: return ZAN_FAILURE_AccessDenied;
        case platform::OpenError::SharingViolation: return ZAN_FAILURE_SharingViolation;
        default: return ZAN_FAILURE_OpenFailed;
    }
}

}  // namespace

size_t DescribePathJson(const char16_t* path, char* buffer, size_t capacity, int* code) {
    Description d;
    platform::MissingComponentWatch watch;
    if (path != nullptr) {
        d.name = path;
        d.hasName = true;
    }
    // Must outlive the WriteDescription call, which releases the information object built on this
    // handle.
    OpenedFile opened;
    // A null path never reaches Open, so it is reported with this initial value.
    platform::OpenError why = platform::OpenError::NotFound;
    if (path == nullptr || opened.file.Open(path, &why) == 0) {
        d.failure = OpenFailure(why);
    } else {
        d.hasSize = true;
        d.size = opened.file.GetSize();
        d.hasModified = opened.file.ModificationTime(&d.modified);
        DescribeSource(opened.handle, path, TypeFrom::Name, d);
    }
    *code = d.code;
    return WriteDescription(d, watch, buffer, capacity);
}

uint32_t DescribePathListJson(const char16_t* paths, char* buffer, size_t capacity, size_t* length, int32_t* codes) {
    size_t used = 0;
    uint32_t count = 0;
    *length = 0;
    if (paths == nullptr) return 0;
    for (const char16_t* path = paths; *path != u'\0'; path += std::char_traits<char16_t>::length(path) + 1) {
        // The object, then its newline where the object's NUL went, then
        // the final NUL: the line needs its length + 2 bytes.
        const size_t room = capacity - used;
        int code = 0;
        const size_t object = DescribePathJson(path, room >= 2 ? buffer + used : nullptr, room >= 2 ? room - 1 : 0,
                                               &code);
        // With capacity 100 and nothing used, an object of 98 bytes just fits: newline at 98, NUL
        // at 99, used becomes 99.
        if (object + 2 > room) {
            if (count == 0) *length = object + 1;
            if (room > 0) buffer[used] = '\0';
            return count;
        }
        buffer[used + object] = '\n';
        used += object + 1;
        buffer[used] = '\0';
        if (codes != nullptr) codes[count] = code;
        ++count;
        *length = used;
    }
    return count;
}

}  // namespace zan
