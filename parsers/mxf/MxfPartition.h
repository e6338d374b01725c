// A partition pack of an MXF file (header, body or footer): after its key
// and length, big-endian: major and minor version (u16 each), KAG size
// (u32), this partition's offset, the previous one's, the footer's
// (u64 each, from the start of the header partition; the footer's 0 when
// not known yet), the bytes of header metadata and of index tables that
// follow the pack (u64 each), index SID (u32), body offset (u64), body SID
// (u32), the operational pattern label and the batch of essence container
// labels.
//
// The header metadata starts after the pack and any fill items that follow
// it; the header byte count counts from there.
#pragma once

#include <cstdint>
#include <optional>

#include "io/ByteView.h"
#include "parsers/mxf/MxfKlv.h"
#include "parsers/mxf/MxfLabels.h"

namespace zan::mxf {

struct Partition {
    PartitionKey key{};
    uint64_t start = 0;  // absolute offset of the pack's key
    uint64_t packEnd = 0;
    uint64_t thisPartition = 0;
    uint64_t footerPartition = 0;
    uint64_t headerByteCount = 0;
    uint64_t indexByteCount = 0;
    Ul operationalPattern{};

    // Header metadata is final in a closed and complete partition.
    bool Final() const { return key.status == PartitionStatus::ClosedComplete; }
};

// The partition pack at the view's position; empty when there is none.
// The view is left after the pack.
std::optional<Partition> ReadPartition(ByteView& view);

// The header partition: its pack at the start of the file, or after a
// run-in of at most kMaxRunIn bytes (searched for its key).
inline constexpr uint64_t kMaxRunIn = 64 * 1024;
std::optional<Partition> FindHeaderPartition(ByteView& file);

// The region of the header metadata that follows a partition pack: from
// the first item after the pack that is not fill, for the header byte
// count (to the end of the view when the count is 0 or runs past it).
ByteView HeaderMetadataRegion(ByteView& view, const Partition& partition);

}  // namespace zan::mxf
