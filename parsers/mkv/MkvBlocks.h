// The first frames of the first Cluster, read only for the bit rate of MP3
// and AC-3 tracks, whose frame headers state it and whose track entry and
// tags do not.
//
//   Cluster
//     Timestamp (0xE7)
//     SimpleBlock (0xA3)      a block
//     BlockGroup (0xA0)
//       Block (0xA1)          a block
//
// A block: the track number (a variable-length integer, marker bit
// cleared), a 16-bit timestamp, a flags byte (bits 1-2: the lacing), then
// the frames. Laced blocks hold several frames: a byte of frame count - 1,
// then for Xiph lacing each frame's size but the last as a run of 255s
// ended by a smaller byte, for EBML lacing the first size as a
// variable-length integer and each further one as a signed difference;
// fixed-size lacing gives no sizes. The first frame follows.
#pragma once

#include <cstdint>
#include <map>
#include <set>
#include <vector>

#include "io/ByteView.h"

namespace zan {

class MkvBlocks {
public:
    // The Cluster is looked for among the Segment's children that start at
    // most this far after the Tracks; its first bytes only are read.
    static constexpr uint64_t kMaxDistance = 1u << 20;
    static constexpr uint64_t kMaxClusterBytes = 64 * 1024;
    static constexpr uint32_t kMaxElementsStepped = 16;
    static constexpr uint32_t kMaxBlocks = 256;
    // Bytes kept of each first frame: enough for an MP3 or AC-3 header.
    static constexpr size_t kFrameHeadBytes = 8;

    // For each of the tracks, the first bytes of its first frame in the
    // first Cluster after `from` (an offset in the source inside the
    // Segment's data); tracks without a frame there are left out.
    static std::map<uint64_t, std::vector<uint8_t>> FirstFrames(ByteView segment, uint64_t from,
                                                                const std::set<uint64_t>& tracks);
};

}  // namespace zan
