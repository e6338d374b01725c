// The file header and root directory of a WTV file.
//
// File header (little-endian): the WTV signature GUID at 0, the size of
// the root directory (u32) at 0x30 and its sector (u32) at 0x38. The root
// directory is one sector of entries, each:
//
//   0   GUID of a directory entry
//   16  u16 size of this entry (the next one follows it)
//   24  u64 length of the file, flags in its top byte (see WtvFile.h)
//   32  u32 length of the name in UTF-16 units
//   40  the name, UTF-16LE, NUL-terminated or not
//   then u32 first sector and u32 depth of its allocation table
//
// A recording's files: "timeline" (the chunks of every stream),
// "table.0.entries.legacy_attrib" (the metadata), "table.0.entries.time"
// (the seek index: u64 time in 100-ns units and u64 frame number per
// entry), and more tables that this library does not read.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string_view>
#include <vector>

#include "io/SourceHandle.h"
#include "parsers/wtv/WtvFile.h"

namespace zan::wtv {

inline constexpr uint64_t kRootSizeOffset = 0x30;
inline constexpr uint64_t kRootSectorOffset = 0x38;
// Fixed fields of an entry around the name: GUID to name length (40), then
// the first sector and depth (8).
inline constexpr uint32_t kEntryFixedBytes = 48;

inline constexpr char16_t kTimeline[] = u"timeline";
inline constexpr char16_t kMetadata[] = u"table.0.entries.legacy_attrib";
inline constexpr char16_t kTimeIndex[] = u"table.0.entries.time";

class WtvDirectory {
public:
    // The root directory of the file; empty when the file does not start
    // with the WTV signature or names no root directory inside it.
    static std::optional<WtvDirectory> Read(SourceHandle& source);

    const std::vector<DirectoryEntry>& Entries() const { return entries_; }
    // The first entry of that name, null when none.
    const DirectoryEntry* Find(std::u16string_view name) const;
    // The named file, opened; null when the directory lacks it or it
    // cannot be opened.
    std::unique_ptr<WtvFile> Open(SourceHandle& container, std::u16string_view name) const;

private:
    std::vector<DirectoryEntry> entries_;
};

}  // namespace zan::wtv
