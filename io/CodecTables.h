// Codec naming: WAVE format tags and four-character codes to display names
// and numeric codec ids, and codec ids back to names.
//
// Codec ids: video from 0x10001, audio from 0x100001, 0 for none.
#pragma once

#include <cstdint>
#include <string>

namespace zan {

const char16_t* WaveTagName(uint16_t tag);  // never empty ("Unknown")
uint32_t WaveTagCodecId(uint16_t tag);

// fourcc is the little-endian value read from the file, so its first file
// byte is the first character. Codes not in the table give their own
// characters up to the first zero byte, converted from the ANSI code page.
std::u16string FourccName(uint32_t fourcc);
// The code's own characters up to the first zero byte, converted from the
// ANSI code page ("" for a code whose first byte is 0).
std::u16string FourccText(uint32_t fourcc);
uint32_t FourccCodecId(uint32_t fourcc);

// Name of a codec id, null for an id without a name; id 0 gives "Unknown".
const char16_t* CodecIdName(uint32_t codecId);

}  // namespace zan
