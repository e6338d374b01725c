// The attribute keys that parsers set, as named constants. The catalogue
// itself (key, name, value type) is the lists in the public header: the
// original table, and the facts from 300 upward (item facts are the first
// key of their block; see ZAN_ITEM_KEY and core/FactRecorder.h).
#pragma once

#include <cstdint>

#include "zanMediaInfo.h"

namespace zan {

#define ZAN_CORE_KEY(name, key, type) inline constexpr uint32_t name = key;
#define ZAN_CORE_ITEM_KEY(name, key, type, list) inline constexpr uint32_t name = key;
ZAN_ATTRIBUTE_KEYS(ZAN_CORE_KEY)
ZAN_FILE_FACT_KEYS(ZAN_CORE_KEY)
ZAN_ITEM_FACT_KEYS(ZAN_CORE_ITEM_KEY)
#undef ZAN_CORE_KEY
#undef ZAN_CORE_ITEM_KEY

}  // namespace zan
