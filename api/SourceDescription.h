// What the JSON description of a source holds, whatever the source: a file
// opened by path (api/PathDescription.h) or a host's reader
// (api/ReaderRequest.h). Both fill the source's own facts (name, size,
// time) into a Description and then describe what it holds here.
#pragma once

#include <cstddef>
#include <string_view>

#include "core/Description.h"
#include "io/SourceHandle.h"
#include "platform/ComponentCache.h"

namespace zan {

// How the media type is found: from the name's extension as a path's
// (Name), or, for a reader that has no name, from the content (Content).
enum class TypeFrom { Name, Content };

// Describes what src (positioned anywhere) holds into d: the information
// object and its code, or the reason there is none. name is NUL-terminated.
void DescribeSource(SourceHandle& src, const char16_t* name, TypeFrom typeFrom, Description& d);

// The media type the road starts from: the name's extension, or for
// TypeFrom::Content what the content detectors make of it (0 for none).
MediaTypeCode StartingType(SourceHandle& src, const char16_t* name, TypeFrom typeFrom);

// Notes the components that were missing (and the failure they explain),
// writes the JSON into buffer (see DescriptionJson::Write) and drops the
// object's reference. Returns the length of the JSON text.
size_t WriteDescription(Description& d, const platform::MissingComponentWatch& watch, char* buffer,
                        size_t capacity);

}  // namespace zan
