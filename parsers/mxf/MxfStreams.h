// Turns MXF header metadata into stream records: the essence descriptors
// of the file source packages, matched to the package's picture and sound
// tracks (by the descriptor's linked track ID, else in order), give one
// record each; the material package's picture and sound tracks give the
// duration (their sequences' durations in the tracks' edit units).
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "core/StreamRecords.h"
#include "parsers/mxf/MxfMetadata.h"

namespace zan::mxf {

struct Description {
    std::vector<StreamRecord> streams;
    std::optional<uint64_t> durationMs;  // empty when no track gives a length
    std::u16string title;                // the material package's name
};

Description Describe(const MxfMetadata& metadata);

// Milliseconds of `length` edit units at `rate`; empty for an unknown
// length or rate.
std::optional<uint64_t> EditUnitsToMs(int64_t length, const Rational& rate);

}  // namespace zan::mxf
