// The genre names of ID3v1 tags, index 0 to 147 (the original 80 and the
// extensions that writers agreed on later). ID3v2 genre frames refer to them
// as "(17)", MP4 "gnre" boxes as the index plus one.
#pragma once

#include <cstdint>

namespace zan {

inline constexpr uint32_t kGenreCount = 148;

// Null for an index past the table.
const char16_t* GenreName(uint32_t index);

}  // namespace zan
