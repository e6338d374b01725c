/*
 * Turns a count of seconds since 1970 into calendar text by integer arithmetic alone, with no time
 * zone or C library calendar involved. IsoUtcTime builds on IsoDateTime, adding the fraction and
 * the Z after the length it returns.
 */
#include "core/IsoTime.h"

#include <cstdio>

namespace zan {
namespace {

constexpr int64_t kFirstSecond = -62135596800;  // 0001-01-01T00:00:00
constexpr int64_t kLastSecond = 253402300799;   // 9999-12-31T23:59:59

// Rounds down where C++ division rounds towards zero. Second -1 must fall on day -1, leaving
// second 86399, which is 1969-12-31T23:59:59.
int64_t FloorDiv(int64_t a, int64_t b) {
    const int64_t q = a / b;
    return (a % b != 0 && (a < 0) != (b < 0)) ? q - 1 : q;
}

}  // namespace

size_t IsoDateTime(int64_t seconds, char (&out)[kMaxIsoTime]) {
    if (seconds < kFirstSecond) seconds = kFirstSecond;
    if (seconds > kLastSecond) seconds = kLastSecond;
    const int64_t days = FloorDiv(seconds, 86400);
    const int64_t secondOfDay = seconds - days * 86400;
    // Days since 1970-01-01 to a date, counting in 400-year eras that start
    // on 1 March, so that the leap day ends a year.
    const int64_t z = days + 719468;
    // Day 0 gives z 719468, era 4, dayOfEra 135080, yearOfEra 369, dayOfYear 306 and
    // monthFromMarch 10, hence 1 January of 369 + 1600 + 1 = 1970.
    const int64_t era = FloorDiv(z, 146097);
    const int64_t dayOfEra = z - era * 146097;
    const int64_t yearOfEra = (dayOfEra - dayOfEra / 1460 + dayOfEra / 36524 - dayOfEra / 146096) / 365;
    const int64_t dayOfYear = dayOfEra - (365 * yearOfEra + yearOfEra / 4 - yearOfEra / 100);
    const int64_t monthFromMarch = (5 * dayOfYear + 2) / 153;
    const int64_t day = dayOfYear - (153 * monthFromMarch + 2) / 5 + 1;
    const int64_t month = monthFromMarch < 10 ? monthFromMarch + 3 : monthFromMarch - 9;
    // January and February close a year that began the March before, so they take the next number.
    const int64_t year = yearOfEra + era * 400 + (month <= 2 ? 1 : 0);
    const int n = std::snprintf(out, kMaxIsoTime, "%04d-%02d-%02dT%02d:%02d:%02d", static_cast<int>(year),
                                static_cast<int>(month), static_cast<int>(day), static_cast<int>(secondOfDay / 3600),
                                static_cast<int>(secondOfDay / 60 % 60), static_cast<int>(secondOfDay % 60));
    return n > 0 ? static_cast<size_t>(n) : 0;
}

size_t IsoUtcTime(int64_t seconds, uint32_t microseconds, char (&out)[kMaxIsoTime]) {
    size_t length = IsoDateTime(seconds, out);
    // Clamped times get no fraction, as it would belong to another second. 5000 microseconds are
    // written ".005000".
    if (microseconds > 0 && microseconds < 1000000 && seconds >= kFirstSecond && seconds <= kLastSecond) {
        const int n = std::snprintf(out + length, kMaxIsoTime - length, ".%06u", static_cast<unsigned>(microseconds));
        if (n > 0) length += static_cast<size_t>(n);
    }
    if (length + 1 < kMaxIsoTime) {
        out[length++] = 'Z';
        out[length] = '\0';
    }
    return length;
}

}  // namespace zan
