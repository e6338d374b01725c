// Readable names of H.264 profiles and levels, as the containers that carry
// H.264 report them (attribute 204).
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

}  // namespace zan
