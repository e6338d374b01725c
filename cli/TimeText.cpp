/*
 * Turns seconds since 1970 into calendar text with integer arithmetic alone, without the C
 * library's time functions or a time zone. DateTime does the conversion for both formatters:
 * IsoDateTime passes its value straight on, while IsoUtcTime first clamps it to years of four
 * digits.
 */
#include "TimeText.h"

#include <cstdio>

#include "zanMediaInfo.h"

namespace zmi {
namespace {

constexpr int64_t kFirstSecond = -62135596800;  // 0001-01-01T00:00:00
constexpr int64_t kLastSecond = 253402300799;   // 9999-12-31T23:59:59

// Division in C++ rounds towards zero, which would put times before 1970 on the wrong day. Second
// -1 must give day -1 and second 86399 of it, not day 0.
int64_t FloorDiv(int64_t a, int64_t b) {
    const int64_t q = a / b;
    return (a % b != 0 && (a < 0) != (b < 0)) ? q - 1 : q;
}

std::string DateTime(int64_t seconds) {
    const int64_t days = FloorDiv(seconds, 86400);
    const int64_t secondOfDay = seconds - days * 86400;
    // Days since 1970-01-01 to a proleptic Gregorian date, counting in
    // 400-year eras that start on 1 March (so the leap day ends a year).
    const int64_t z = days + 719468;
    const int64_t era = FloorDiv(z, 146097);
    const int64_t dayOfEra = z - era * 146097;
    // The corrections take out the era's leap days before dividing by 365. Day 0 of 1970 has
    // dayOfEra 135080, which gives year 369 of era 4, day 306 and so 1 January.
    const int64_t yearOfEra = (dayOfEra - dayOfEra / 1460 + dayOfEra / 36524 - dayOfEra / 146096) / 365;
    const int64_t dayOfYear = dayOfEra - (365 * yearOfEra + yearOfEra / 4 - yearOfEra / 100);
    const int64_t monthFromMarch = (5 * dayOfYear + 2) / 153;
    const int64_t day = dayOfYear - (153 * monthFromMarch + 2) / 5 + 1;
    const int64_t month = monthFromMarch < 10 ? monthFromMarch + 3 : monthFromMarch - 9;
    const int64_t year = yearOfEra + era * 400 + (month <= 2 ? 1 : 0);
    char text[96];
    std::snprintf(text, sizeof text, "%04lld-%02lld-%02lldT%02lld:%02lld:%02lld", static_cast<long long>(year),
                  static_cast<long long>(month), static_cast<long long>(day),
                  static_cast<long long>(secondOfDay / 3600), static_cast<long long>(secondOfDay / 60 % 60),
                  static_cast<long long>(secondOfDay % 60));
    return text;
}

}  // namespace

bool IsTimeKey(uint32_t key) { return key == ZAN_KeyCreationTime || key == ZAN_KeyModificationTime; }

std::string IsoDateTime(uint32_t secondsSince1970) { return DateTime(secondsSince1970); }

std::string IsoUtcTime(int64_t seconds, uint32_t microseconds) {
    // A clamped time loses its fraction, which belonged to another second.
    const bool inRange = seconds >= kFirstSecond && seconds <= kLastSecond;
    std::string text = DateTime(seconds < kFirstSecond ? kFirstSecond : seconds > kLastSecond ? kLastSecond : seconds);
    if (inRange && microseconds > 0 && microseconds < 1000000) {
        char fraction[16];
        std::snprintf(fraction, sizeof fraction, ".%06u", static_cast<unsigned>(microseconds));
        text += fraction;
    }
    return text + 'Z';
}

}  // namespace zmi
