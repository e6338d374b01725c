// Names of media type codes and attribute keys, taken from the lists of
// the public header, as the JSON description writes them.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

#include "core/MediaTypes.h"

namespace zan {

// Display name of a media type code: "not recognised" for 0, "unknown" for
// a code the header does not list.
const char* MediaTypeName(MediaTypeCode code);

// The lists whose items have facts of their own (see ZAN_ITEM_FACT_KEYS).
enum class ItemList { Stream, Subtitle, Chapter };

// A key of ZAN_ITEM_FACT_KEYS split into its fact and item number.
struct ItemKey {
    const char* name = nullptr;  // "KeyLanguage"
    uint32_t block = 0;          // the fact's first key
    uint32_t index = 0;          // item number within the list
    ItemList list = ItemList::Stream;
};

// Fills *out and returns true when key belongs to a block of item facts.
bool FindItemKey(uint32_t key, ItemKey* out);

// Longest name AttributeKeyName writes, with its terminator.
inline constexpr size_t kMaxKeyName = 48;

// Name of an attribute key: "KeyTitle" for a key of the catalogue,
// "KeyLanguage[2]" for a fact of item 2, "key 999" for any other key.
// Returns the name's length; out holds it NUL-terminated.
size_t AttributeKeyName(uint32_t key, char (&out)[kMaxKeyName]);

}  // namespace zan
