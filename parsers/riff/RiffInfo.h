// Text tags of a RIFF "INFO" list (WAV and AVI files): each sub-chunk is
// one tag whose data is single-byte text, usually ending in a zero byte.
//   "INAM" title -> 101    "IART" artist -> 102     "IGNR" genre -> 103
//   "IPRD" album -> 104    "ICOP" copyright -> 106  "ICMT" comment -> 107
//   "ICRD" creation date -> 109
#pragma once

#include <cstdint>

#include "core/AttributeStore.h"
#include "io/ByteView.h"

namespace zan {

// The attribute key of a text tag; 0 for any other chunk identifier (as
// ReadBE32 gives it).
uint32_t RiffInfoTextKey(uint32_t id);

// Sets the text attribute of one tag from the `got` bytes of its data;
// false when the identifier is not a text tag.
bool ApplyRiffInfoText(uint32_t id, const uint8_t* data, size_t got, AttributeStore& attributes);

// Reads the text tags of an INFO list whose sub-chunks `list` holds (after
// the list type). Tags over maxTagSize bytes are passed over.
void ReadRiffInfoList(ByteView list, uint32_t maxTagSize, AttributeStore& attributes);

}  // namespace zan
