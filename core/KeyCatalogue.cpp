/*
 * Turns media type codes and attribute keys into text by expanding the public header's lists into
 * switch statements and a table at compile time. AttributeKeyName tries the single keys first,
 * then the item blocks through FindItemKey, and falls back to the bare number. Composed names are
 * built in the caller's buffer by chained Append calls, each returning the position where the next
 * one writes.
 */
#include "core/KeyCatalogue.h"

#include <charconv>
#include <cstring>

#include "zanMediaInfo.h"

namespace zan {
namespace {

const char* CatalogueKeyName(uint32_t key) {
    switch (key) {
#define ZAN_KEY_NAME_CASE(name, value, type) \
    case value: return #name;
        // Both lists share one switch, so a value that appears twice in them is a duplicate case
        // label and stops the build.
        ZAN_ATTRIBUTE_KEYS(ZAN_KEY_NAME_CASE)
        ZAN_FILE_FACT_KEYS(ZAN_KEY_NAME_CASE)
#undef ZAN_KEY_NAME_CASE
        default: return nullptr;
    }
}

struct ItemBlock {
    const char* name;
    uint32_t block;
    ItemList list;
};

constexpr ItemBlock kItemBlocks[] = {
#define ZAN_ITEM_BLOCK_ROW(name, value, type, list) {#name, value, ItemList::list},
    ZAN_ITEM_FACT_KEYS(ZAN_ITEM_BLOCK_ROW)
#undef ZAN_ITEM_BLOCK_ROW
};

size_t Append(char* out, size_t at, std::string_view text) {
    std::memcpy(out + at, text.data(), text.size());
    return at + text.size();
}

size_t AppendNumber(char* out, size_t at, uint32_t value) {
    // The largest uint32_t has ten digits, so to_chars cannot run out of room here.
    char digits[12];
    const auto result = std::to_chars(digits, digits + sizeof digits, value);
    return Append(out, at, std::string_view(digits, static_cast<size_t>(result.ptr - digits)));
}

}  // namespace

const char* MediaTypeName(MediaTypeCode code) {
    switch (code) {
#define ZAN_MEDIA_NAME_CASE(name, value, text) \
    case value: return text;
        ZAN_MEDIA_TYPES(ZAN_MEDIA_NAME_CASE)
#undef ZAN_MEDIA_NAME_CASE
        default: return "unknown";
    }
}

bool FindItemKey(uint32_t key, ItemKey* out) {
    for (const ItemBlock& row : kItemBlocks) {
        // The first test keeps the unsigned subtraction from wrapping for keys below the block.
        // With a block at 1000, key 1002 gives index 2.
        if (key >= row.block && key - row.block < ZAN_MAX_ITEMS) {
            *out = ItemKey{row.name, row.block, key - row.block, row.list};
            return true;
        }
    }
    return false;
}

size_t AttributeKeyName(uint32_t key, char (&out)[kMaxKeyName]) {
    size_t length = 0;
    ItemKey item;
    if (const char* name = CatalogueKeyName(key)) {
        length = Append(out, 0, name);
    } else if (FindItemKey(key, &item)) {
        length = Append(out, 0, item.name);
        length = Append(out, length, "[");
        length = AppendNumber(out, length, item.index);
        length = Append(out, length, "]");
    } else {
        length = Append(out, 0, "key ");
        length = AppendNumber(out, length, key);
    }
    // Append writes no terminator, so it is added once here and not counted in the length.
    out[length] = '\0';
    return length;
}

}  // namespace zan
