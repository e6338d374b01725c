// What describing one file found, whatever the file came from: the code
// to report, the information object when a parser loaded one, what is
// known of the file itself (size, time), and why the description stopped
// short. The JSON description (DescriptionJson.h) is written from this
// alone, so a path, a host's reader or a memory buffer all end in the same
// object.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "core/MediaParser.h"
#include "core/MediaTypes.h"
#include "platform/Platform.h"
#include "zanMediaInfo.h"

namespace zan {

struct Description {
    // The path or the source's name as the host gave it; null in the JSON
    // when hasName is false.
    std::u16string_view name;
    bool hasName = false;

    // What zan_GetMediaInfo returns for the same file.
    int code = 0;
    // The loaded information object, or null (not owned here).
    MediaParser* object = nullptr;

    // Of the file (or source) itself.
    bool hasSize = false;
    uint64_t size = 0;
    bool hasModified = false;
    platform::FileTime modified;

    // ZAN_FAILURE_None when object is set; otherwise the reason.
    uint32_t failure = ZAN_FAILURE_None;
    // ZAN_FAILURE_Unreadable: the code has no parser at all (WTV).
    bool noParser = false;
    // ZAN_FAILURE_NotRecognised: what the content check takes the file for
    // (0 when nothing), and the extension that would name it.
    MediaTypeCode looksLike = 0;
    std::u16string_view looksLikeExtension;
    // Run-time components that could not be loaded while the file was
    // described, named as the library looks them up
    // ("AddOn_Ingest\\PicIngest.dll"), in the order they were asked for.
    std::vector<std::u16string> missingComponents;
};

}  // namespace zan
