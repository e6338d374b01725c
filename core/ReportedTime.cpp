/*
 * Converts between Unix time and reported time with one shared offset, so each direction undoes
 * the other modulo 2^32.
 */
#include "core/ReportedTime.h"

namespace zan {
namespace {

// Widened first so the product cannot overflow; -60 minutes gives 4294963696, which adds like
// -3600.
uint32_t ShiftSeconds(int32_t minutesWest) { return static_cast<uint32_t>(60 * static_cast<int64_t>(minutesWest)); }

}  // namespace

uint32_t UnixTimeToReported(int64_t secondsSince1970, int32_t minutesWest) {
    return static_cast<uint32_t>(secondsSince1970) + ShiftSeconds(minutesWest);
}

uint32_t ReportedToUnixTime(uint32_t reported, int32_t minutesWest) { return reported - ShiftSeconds(minutesWest); }

}  // namespace zan
