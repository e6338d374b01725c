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

std::string AttributeKeyName(uint32_t key) {
    switch (key) {
#define ZMI_KEY_CASE(name, value, type) \
    case value: return #name;
        ZAN_ATTRIBUTE_KEYS(ZMI_KEY_CASE)
        ZAN_FILE_FACT_KEYS(ZMI_KEY_CASE)
#undef ZMI_KEY_CASE
        default: break;
    }
    // A fact of one stream, subtitle track or chapter: its block's name and
    // the item's number.
#define ZMI_ITEM_KEY_CASE(name, block, type, list) \
    if (key >= block && key - block < ZAN_MAX_ITEMS) return #name "[" + std::to_string(key - block) + "]";
    ZAN_ITEM_FACT_KEYS(ZMI_ITEM_KEY_CASE)
#undef ZMI_ITEM_KEY_CASE
    return "key " + std::to_string(key);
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
