// File-name extension to media type code.
#pragma once

#include <string>
#include <string_view>

#include "core/MediaTypes.h"

namespace zan {

// The text after the last dot of the file-name component (folders do not
// count; both slash forms separate folders). Empty when there is none.
std::u16string_view GetExtension(std::u16string_view path);

// Code of the path's extension, 0 when it has none or it is not listed.
MediaTypeCode MediaTypeFromExtension(std::u16string_view path);

}  // namespace zan
