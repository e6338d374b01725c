// Times as ISO 8601 text: those of the attribute catalogue, and the
// modification times of files as the library's descriptions write them.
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

// A file's modification time as its JSON description gives it:
// "YYYY-MM-DDThh:mm:ss[.ffffff]Z" (UTC; the fraction only when not 0;
// years held to 0001..9999).
std::string IsoUtcTime(int64_t secondsSince1970, uint32_t microseconds);

}  // namespace zmi
