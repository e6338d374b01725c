// Dates and times as ISO 8601 text.
#pragma once

#include <cstddef>
#include <cstdint>

namespace zan {

inline constexpr size_t kMaxIsoTime = 40;

// "YYYY-MM-DDThh:mm:ss" for seconds since 1970-01-01 of the proleptic
// Gregorian calendar, in whatever zone the seconds count (no zone is
// written). Times before year 1 or after 9999 are written as the first or
// last second of that range. Returns the length; out is NUL-terminated.
size_t IsoDateTime(int64_t secondsSince1970, char (&out)[kMaxIsoTime]);

// The same in UTC with the zone: "YYYY-MM-DDThh:mm:ssZ", and
// "YYYY-MM-DDThh:mm:ss.ffffffZ" when microseconds is not 0.
size_t IsoUtcTime(int64_t secondsSince1970, uint32_t microseconds, char (&out)[kMaxIsoTime]);

}  // namespace zan
