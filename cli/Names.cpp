// Display names from the X-macro lists of the public header.
#include "Report.h"

namespace zmi {

// Each list entry expands to one case, so two entries with the same value would not compile.
const char* MediaTypeName(int code) {
    switch (code) {
#define ZMI_MEDIA_CASE(name, value, text) \
    case value: return text;
        ZAN_MEDIA_TYPES(ZMI_MEDIA_CASE)
#undef ZMI_MEDIA_CASE
        default: return "unknown";
    }
}

// #name turns the entry's identifier into the printed text, so renaming an entry in the list
// changes the output of the reports. The type argument plays no part here.
std::string AttributeKeyName(uint32_t key) {
    switch (key) {
#define ZMI_KEY_CASE(name, value, type) \
    case value: return #name;
        ZAN_ATTRIBUTE_KEYS(ZMI_KEY_CASE)
#undef ZMI_KEY_CASE
        default: return "key " + std::to_string(key);
    }
}

const char* StreamKindName(uint32_t kind) {
    switch (kind) {
        case ZAN_STREAM_AUDIO: return "audio";
        case ZAN_STREAM_VIDEO: return "video";
        default: return "unknown";
    }
}

std::string FormatError(const FileReport& report) {
    return "zanmediainfo: " + report.display + ": " + report.error + "\n";
}

}  // namespace zmi
