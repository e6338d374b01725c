// Readable names of H.264 profiles and levels and of MPEG-4 Visual
// profile-and-level codes.
#pragma once

#include <cstdint>
#include <string>

namespace zan {

// Profile name ("H.264 High") when the profile byte is known, followed by
// the level suffix ("@L3.0") when the level byte is known; either part may
// be missing, so the result may be empty or a suffix alone.
std::u16string H264ProfileLevelName(uint8_t profile, uint8_t level);

// True for the profile_idc values that have a name.
bool IsNamedH264Profile(uint32_t profile);

// "MPEG-4 Simple @ L1" and so on; empty for codes without a name.
std::u16string Mpeg4VisualProfileName(uint8_t profileAndLevel);

}  // namespace zan
