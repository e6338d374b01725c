// Media type codes as named constants (values and names in the public header).
#pragma once

#include <cstdint>

#include "zanMediaInfo.h"

namespace zan {

using MediaTypeCode = uint32_t;

#define ZAN_CORE_MEDIA(name, value, text) inline constexpr MediaTypeCode Media##name = value;
ZAN_MEDIA_TYPES(ZAN_CORE_MEDIA)
#undef ZAN_CORE_MEDIA

}  // namespace zan
