// Text tags of an AVI "INFO" list: each sub-chunk is one tag whose data is
// the text or value itself.
//   "INAM", "IART", "IGNR", "IPRD", "ICOP", "ICMT", "ICRD"
//           text tags (parsers/riff/RiffInfo.h) -> attributes 101 to 109
//   "DTIM"  digitising time, raw           -> attribute 211 (bytes)
//   "ISFT"  writing software, raw          -> attribute 212 (bytes)
//   "SRAT"  two bytes, read as signed      -> attribute 213 (u16)
//   "IKEY"  keywords, raw                  -> attribute 214 (bytes)
#pragma once

#include <cstdint>

#include "core/AttributeStore.h"

namespace zan::avi {

// Tags larger than this end the whole chunk walk.
inline constexpr uint64_t kMaxInfoTagSize = 0x100000;

// Sets the attribute of one tag. id is the chunk identifier as ReadBE32
// gives it; data holds the `got` bytes read of the chunk and one zero byte
// after them. Tags not listed above are ignored.
void ApplyInfoTag(uint32_t id, const uint8_t* data, uint32_t got, AttributeStore& attributes);

}  // namespace zan::avi
