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
    // Bits per luma sample of each stream (0 for sound and where the
    // descriptor does not say), in the order of the records.
    std::vector<uint32_t> bitDepths;
    // The chroma sampling of each picture stream ("4:2:2"), empty where the
    // descriptor does not give one.
    std::vector<std::u16string> chromas;
    std::optional<uint64_t> durationMs;  // empty when no track gives a length
    std::u16string title;                // the material package's name
    // The application that wrote the file last: its identification's
    // company, product and version ("FFmpeg OP1a Muxer 59.27.100").
    std::u16string encoder;
};

Description Describe(const MxfMetadata& metadata);

// Milliseconds of `length` edit units at `rate`; empty for an unknown
// length or rate.
std::optional<uint64_t> EditUnitsToMs(int64_t length, const Rational& rate);

}  // namespace zan::mxf
