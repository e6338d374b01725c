// The creation and modification times of keys 206 and 207, as every family
// reports them: seconds since 1970-01-01 shifted by 60 * minutesWest (the
// bias of the local zone, platform::MinutesWestOfUtc), modulo 2^32. Each
// family turns the time its header stores into seconds since 1970 first.
#pragma once

#include <cstdint>

namespace zan {

// A time from 1970 up to the last second that 32 bits of seconds since 1970
// can hold (2106-02-07T06:28:15); others have no reported value.
inline bool IsReportableUnixTime(int64_t secondsSince1970) {
    return secondsSince1970 >= 0 && secondsSince1970 <= int64_t{UINT32_MAX};
}

// secondsSince1970 + 60 * minutesWest, modulo 2^32, and back.
uint32_t UnixTimeToReported(int64_t secondsSince1970, int32_t minutesWest);
uint32_t ReportedToUnixTime(uint32_t reported, int32_t minutesWest);

}  // namespace zan
