// Names of the colour code points of ISO/IEC 23091-2 (the values of the
// "colr" nclx box, of the H.264 and HEVC VUI and of the Matroska Colour
// element), in the short forms that common tools print ("bt709",
// "smpte2084"). Null for a code point without a name (reserved values,
// and 2, "unspecified").
#pragma once

#include <cstdint>

namespace zan {

const char* ColourPrimariesName(uint32_t code);
const char* TransferName(uint32_t code);
const char* MatrixName(uint32_t code);
// VideoFullRangeFlag: 0 "limited", 1 "full".
const char* RangeName(uint32_t code);

// True for the transfers of high dynamic range video: PQ (16) and HLG (18).
bool IsHdrTransfer(uint32_t code);

// Code point 2 of the three tables: the file says nothing.
inline constexpr uint32_t kColourUnspecified = 2;

}  // namespace zan
