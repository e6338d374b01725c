/*
 * Picks out the attribute keys that hold times and turns their seconds into date and time text
 * using integer arithmetic alone, with no time zone or C library calendar involved.
 */
#include "TimeText.h"

#include <cstdio>

#include "zanMediaInfo.h"

namespace zmi {

bool IsTimeKey(uint32_t key) { return key == ZAN_KeyCreationTime || key == ZAN_KeyModificationTime; }

std::string IsoDateTime(uint32_t secondsSince1970) {
    const int64_t days = secondsSince1970 / 86400;
    const uint32_t secondOfDay = secondsSince1970 % 86400;
    // Days since 1970-01-01 to a proleptic Gregorian date, counting in
    // 400-year eras that start on 1 March (so the leap day ends a year).
    const int64_t z = days + 719468;
    // An era has 146097 days. The input is unsigned, so z is never negative and plain division
    // rounds the right way.
    const int64_t era = z / 146097;
    const int64_t dayOfEra = z - era * 146097;
    // The corrections take out leap days before dividing by 365. Day 0 has dayOfEra 135080, giving
    // year 369, dayOfYear 306 and month 10 from March, which is 1 January.
    const int64_t yearOfEra = (dayOfEra - dayOfEra / 1460 + dayOfEra / 36524 - dayOfEra / 146096) / 365;
    const int64_t dayOfYear = dayOfEra - (365 * yearOfEra + yearOfEra / 4 - yearOfEra / 100);
    const int64_t monthFromMarch = (5 * dayOfYear + 2) / 153;
    const int64_t day = dayOfYear - (153 * monthFromMarch + 2) / 5 + 1;
    const int64_t month = monthFromMarch < 10 ? monthFromMarch + 3 : monthFromMarch - 9;
    // January and February close a year that began in March, so they need one more: 369 + 1600 + 1
    // = 1970.
    const int64_t year = yearOfEra + era * 400 + (month <= 2 ? 1 : 0);
    char text[32];
    std::snprintf(text, sizeof text, "%04lld-%02lld-%02lldT%02u:%02u:%02u", static_cast<long long>(year),
                  static_cast<long long>(month), static_cast<long long>(day), secondOfDay / 3600,
                  secondOfDay / 60 % 60, secondOfDay % 60);
    return text;
}

}  // namespace zmi
