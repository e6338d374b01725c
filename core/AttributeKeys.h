// The attribute keys that parsers set, as named constants. The catalogue
// itself (key, name, value type) is the list in the public header.
#pragma once

#include <cstdint>

#include "zanMediaInfo.h"

namespace zan {

#define ZAN_CORE_KEY(name, key, type) inline constexpr uint32_t name = key;
ZAN_ATTRIBUTE_KEYS(ZAN_CORE_KEY)
#undef ZAN_CORE_KEY

}  // namespace zan
