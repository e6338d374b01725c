// The tags of a RIFF "INFO" list (WAV and AVI files) that the library
// reports. Each sub-chunk of the list is one tag: a four-character
// identifier, a size and the data, which for the text tags is single-byte
// text, usually ending in a zero byte.
//   "INAM" title -> 101      "IART" artist -> 102     "IGNR" genre -> 103
//   "IPRD" album -> 104      "ICOP" copyright -> 106  "ICMT" comment -> 107
//   "ICRD" creation date -> 109
//   "DTIM" digitising time, raw -> 211    "ISFT" writing software, raw -> 212
//   "SRAT" two bytes, read as signed -> 213 (u16)   "IKEY" keywords, raw -> 214
// and the facts of a music library some of them give as well: ICMT the
// comment, ICRD the date, ISFT the encoder; and tags with no original key:
// "IPRT" and "ITRK" the track ("3" or "3/12"), "IMUS" the composer (music
// by).
#pragma once

#include <cstddef>
#include <cstdint>

#include "formats/TagFields.h"

namespace zan {

enum class RiffInfoValue : uint8_t {
    Text,        // text up to its terminator (or the chunk's end)
    Bytes,       // the data as it is
    SignedPair,  // two bytes, each signed: first + 256 x second
};

struct RiffInfoTag {
    uint32_t id;   // FourCC("INAM") form
    uint32_t key;  // attribute key, 0 for a tag that gives only a fact
    RiffInfoValue value;
    TagField fact = TagField::None;  // the fact its text gives too
};

// The row of a chunk identifier (as ByteView::BE32 gives it); null for a
// tag that is not reported.
const RiffInfoTag* FindRiffInfoTag(uint32_t id);

// The value of a SignedPair tag from the `got` bytes of its data (bytes
// that were not read count as 0).
uint16_t RiffInfoSignedPair(const uint8_t* data, size_t got);

}  // namespace zan
