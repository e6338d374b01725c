// The metadata of a WTV recording ("table.0.entries.legacy_attrib"): a run
// of entries, each
//
//   0   GUID of a metadata entry
//   16  u32 value type: 0 u32, 1 UTF-16 text, 2 bytes, 3 boolean (u32),
//       4 u64, 5 u16, 6 GUID
//   20  u32 length of the value in bytes (0 ends the run)
//   24  the name, UTF-16LE up to a NUL, then the value
//
// The names are those of ASF files ("Title", "WM/Genre" ...) and of the
// recorder ("WM/SubTitle", "WM/SubTitleDescription", "WM/MediaStationName",
// "Duration" in 100-ns units ...).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "io/ByteView.h"

namespace zan::wtv {

struct MetadataText {
    std::u16string name;
    std::u16string value;
};

struct Metadata {
    std::vector<MetadataText> texts;  // text values, in file order
    uint64_t duration = 0;            // "Duration", 100-ns units; 0 when absent

    // The value of the first text of that name (compared without regard to
    // case), null when none.
    const std::u16string* Text(std::u16string_view name) const;
};

// Reads the entries from the view's position to its end.
Metadata ReadMetadata(ByteView& view);

inline constexpr uint32_t kMaxMetadataEntries = 4096;
inline constexpr uint32_t kMaxNameUnits = 512;
// Longer texts are cut to this many units.
inline constexpr uint32_t kMaxTextUnits = 4096;

}  // namespace zan::wtv
