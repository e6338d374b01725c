// APEv2 tags (and APEv1, the same items without a header), found at the end
// of WavPack, Monkey's Audio, Musepack and TrueAudio files, and of some MP3
// files, before an ID3v1 tag when there is one.
//
// The footer, 32 bytes at the end of the tag (all values little-endian):
//   "APETAGEX", u32 version (1000 or 2000), u32 size of the items and the
//   footer (the header excluded), u32 item count, u32 flags (bit 31: the tag
//   has a 32-byte header of the same layout before its items; bit 29: this
//   is the header), 8 zero bytes.
// Each item: u32 value size, u32 flags (bits 1-2: 0 UTF-8 text, 1 binary,
// 2 external reference), the key (ASCII, NUL-terminated), the value. A text
// value may hold several values separated by NULs. Cover pictures are
// binary items "Cover Art (Front)" and the like: a file name, a NUL, then
// the picture's bytes.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string_view>
#include <vector>

namespace zan {

struct ApeTagFooter {
    static constexpr uint32_t kSize = 32;
    static constexpr uint32_t kHasHeader = 1u << 31;
    static constexpr uint32_t kIsHeader = 1u << 29;

    uint32_t version = 0;
    uint32_t size = 0;  // items and footer
    uint32_t itemCount = 0;
    uint32_t flags = 0;

    // Bytes of the whole tag: header (when present), items, footer.
    uint64_t TagBytes() const { return uint64_t{size} + ((flags & kHasHeader) != 0 ? kSize : 0); }
    // Bytes of the items alone; 0 for a size smaller than the footer.
    uint32_t ItemBytes() const { return size >= kSize ? size - kSize : 0; }
};

// The 32 bytes at b as a footer; nullopt without "APETAGEX", for the
// header of a tag, or for a size too small to hold the footer.
std::optional<ApeTagFooter> ParseApeTagFooter(const uint8_t* b);

struct ApeItem {
    std::string_view key;
    std::span<const uint8_t> value;
    uint32_t flags = 0;

    bool IsText() const { return ((flags >> 1) & 3) == 0; }
    bool IsBinary() const { return ((flags >> 1) & 3) == 1; }
    // The first of the NUL-separated values of a text item.
    std::string_view FirstText() const;
    // The picture of a cover item (after the file name and its NUL); empty
    // when there is none.
    std::span<const uint8_t> CoverBytes() const;
};

// Items read from one tag; a longer list is cut there.
inline constexpr uint32_t kMaxApeItems = 1024;

// The items of the block that follows the header (or starts the tag);
// views into it. A key without its NUL or a value past the block ends the
// list.
std::vector<ApeItem> ParseApeItems(std::span<const uint8_t> items, uint32_t count);

}  // namespace zan
