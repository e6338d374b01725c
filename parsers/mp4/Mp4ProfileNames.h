// Readable names of MPEG-4 Visual profile-and-level codes (those of H.264
// are in formats/H264Profiles.h).
#pragma once

#include <cstdint>
#include <string>

namespace zan {

// "MPEG-4 Simple @ L1" and so on; empty for codes without a name.
std::u16string Mpeg4VisualProfileName(uint8_t profileAndLevel);

}  // namespace zan
