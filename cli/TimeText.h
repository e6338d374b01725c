// Times of the attribute catalogue as ISO 8601 text.
#pragma once

#include <cstdint>
#include <string>

namespace zmi {

// True for the keys that hold seconds since 1970 in local time (the MP4
// creation and modification times).
bool IsTimeKey(uint32_t key);

// "YYYY-MM-DDThh:mm:ss" for seconds since 1970-01-01 00:00:00, read in the
// same (local) time the value is given in, so no zone designator follows.
std::string IsoDateTime(uint32_t secondsSince1970);

}  // namespace zmi
