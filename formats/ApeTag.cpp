/*
 * Reads an APE tag in two steps: ParseApeTagFooter accepts or rejects the footer, and
 * ParseApeItems then walks the item block that the footer's sizes let a caller locate. The items
 * copy no text or pictures; their keys and values point into the caller's buffer, which must
 * outlive them.
 */
#include "formats/ApeTag.h"

#include <algorithm>
#include <cstring>

#include "io/ByteCursor.h"
#include "io/Readers.h"

namespace zan {

std::optional<ApeTagFooter> ParseApeTagFooter(const uint8_t* b) {
    if (std::memcmp(b, "APETAGEX", 8) != 0) return std::nullopt;
    ApeTagFooter f;
    f.version = LoadLE32(b + 8);
    f.size = LoadLE32(b + 12);
    f.itemCount = LoadLE32(b + 16);
    f.flags = LoadLE32(b + 20);
    // APEv1 has no flags: its footer never says "header".
    if (f.version < 2000) f.flags = 0;
    if ((f.flags & ApeTagFooter::kIsHeader) != 0 || f.size < ApeTagFooter::kSize) return std::nullopt;
    return f;
}

std::string_view ApeItem::FirstText() const {
    const auto* text = reinterpret_cast<const char*>(value.data());
    const void* nul = std::memchr(text, 0, value.size());
    // Without a NUL the whole value is the one text.
    const size_t n = nul != nullptr ? static_cast<size_t>(static_cast<const char*>(nul) - text) : value.size();
    return {text, n};
}

std::span<const uint8_t> ApeItem::CoverBytes() const {
    const void* nul = std::memchr(value.data(), 0, value.size());
    if (nul == nullptr) return {};
    const size_t name = static_cast<size_t>(static_cast<const uint8_t*>(nul) - value.data()) + 1;
    return value.subspan(name);
}

std::vector<ApeItem> ParseApeItems(std::span<const uint8_t> items, uint32_t count) {
    ByteCursor in(items.data(), items.size());
    std::vector<ApeItem> out;
    // An item takes at least 9 bytes (two u32 and the key's NUL).
    const size_t n = std::min<size_t>({count, items.size() / 9, kMaxApeItems});
    // The tag's own count can't force a large allocation: a count of 5000 over 90 bytes gives
    // min(5000, 10, 1024) = 10.
    out.reserve(n);
    for (size_t i = 0; i < n; ++i) {
        const uint32_t size = in.LE32();
        const uint32_t flags = in.LE32();
        if (in.Failed()) break;
        const uint8_t* keyStart = in.Here();
        const void* nul = std::memchr(keyStart, 0, in.Left());
        if (nul == nullptr) break;
        const size_t keySize = static_cast<size_t>(static_cast<const uint8_t*>(nul) - keyStart);
        ApeItem item;
        item.key = std::string_view(reinterpret_cast<const char*>(keyStart), keySize);
        item.flags = flags;
        in.Skip(keySize + 1);
        // Checked before the span is made, so a value size running past the block drops this item
        // and keeps those already read.
        if (!in.Has(size)) break;
        item.value = std::span<const uint8_t>(in.Here(), size);
        in.Skip(size);
        out.push_back(item);
    }
    return out;
}

}  // namespace zan
