/*
 * Gives ZanGuid the name Guid and compares two values byte for byte with memcmp.
 */
#pragma once

#include <cstdint>
#include <cstring>

#include "zanMediaInfo.h"

namespace zan {

using Guid = ZanGuid;

inline bool operator==(const Guid& a, const Guid& b) { return std::memcmp(&a, &b, sizeof(Guid)) == 0; }
inline bool operator!=(const Guid& a, const Guid& b) { return !(a == b); }

}  // namespace zan
