/*
 * Finds the first Cluster after a given offset and collects the opening bytes of one frame per
 * requested track. FirstFrames walks the Segment's children and passes a size-limited view of the
 * Cluster to a FrameCollector, which takes each block apart until all tracks are served or a limit
 * is reached. A track's first usable frame wins, and malformed blocks are passed over without
 * ending the search.
 */
#include "parsers/mkv/MkvBlocks.h"

#include <algorithm>

#include "parsers/mkv/Ebml.h"
#include "parsers/mkv/MkvIds.h"

namespace zan {
namespace {

constexpr uint32_t kSimpleBlock = 0xA3;
constexpr uint32_t kBlockGroup = 0xA0;
constexpr uint32_t kBlock = 0xA1;

constexpr uint8_t kLacingXiph = 1;
constexpr uint8_t kLacingEbml = 3;

// A variable-length integer with its marker bit cleared, every value taken
// literally (a track number of all ones is a number, not "unknown").
bool ReadVint(ByteView& v, uint64_t* out) {
    const uint8_t first = v.U8();
    // A zero first byte has no marker bit, and the loop below would not find one to stop at.
    if (v.RanOut() || first == 0) return false;
    int length = 1;
    while ((first & (0x80u >> (length - 1))) == 0) ++length;
    // For 0x81 the length is 1 and the mask 0x7F, giving 1; for 0x40 0x02 the mask is 0x3F, giving
    // 2.
    uint64_t value = first & (0xFFu >> length);
    for (int i = 1; i < length; ++i) value = (value << 8) | v.U8();
    *out = value;
    return !v.RanOut();
}

// Steps over the lacing header of a block, to its first frame.
bool SkipLacing(ByteView& block, uint8_t lacing) {
    if (lacing == 0) return true;
    const uint32_t more = block.U8();  // frames - 1
    if (block.RanOut()) return false;
    // A Xiph size of 600 is stored as 255, 255, 90, so a byte below 255 ends each size. Fixed-size
    // lacing matches neither branch, having only the count byte to skip.
    if (lacing == kLacingXiph) {
        for (uint32_t i = 0; i < more; ++i) {
            uint8_t b = 255;
            while (b == 255) {
                b = block.U8();
                if (block.RanOut()) return false;
            }
        }
    } else if (lacing == kLacingEbml && more > 0) {
        uint64_t size = 0;
        for (uint32_t i = 0; i < more; ++i) {
            // The sizes after the first are signed differences, but only their coded length
            // matters here, so the same reader serves for both.
            if (!ReadVint(block, &size)) return false;
        }
    }
    return true;
}

// Holds a reference to the caller's track set, which must outlive the collector.
struct FrameCollector {
    const std::set<uint64_t>& tracks;
    std::map<uint64_t, std::vector<uint8_t>> frames;
    uint32_t blocks = 0;

    // Only requested tracks are ever added to frames, so equal sizes mean that none is
    // outstanding.
    bool Done() const { return frames.size() == tracks.size() || blocks >= MkvBlocks::kMaxBlocks; }

    void Block(ByteView block) {
        // Counted before any check, so that rejected blocks use up the limit too.
        ++blocks;
        uint64_t track = 0;
        if (!ReadVint(block, &track) || !tracks.count(track) || frames.count(track)) return;
        block.Skip(2);  // timestamp
        const uint8_t flags = block.U8();
        // Flags of 0x86 give (0x86 >> 1) & 3 = 3, EBML lacing.
        if (block.RanOut() || !SkipLacing(block, (flags >> 1) & 3)) return;
        std::vector<uint8_t> head(std::min<uint64_t>(block.Left(), MkvBlocks::kFrameHeadBytes));
        if (head.empty() || !block.Read(head.data(), head.size())) return;
        frames.emplace(track, std::move(head));
    }

    void Cluster(ByteView cluster) {
        EbmlWalk walk(cluster, MkvBlocks::kMaxBlocks);
        EbmlHeader child;
        ByteView data = cluster;
        while (!Done() && walk.Next(&child, &data)) {
            if (child.id == kSimpleBlock) Block(data);
            if (child.id != kBlockGroup) continue;
            EbmlWalk group(data);
            EbmlHeader part;
            ByteView block = data;
            while (group.Next(&part, &block)) {
                if (part.id == kBlock) {
                    Block(block);
                    break;
                }
            }
        }
    }
};

}  // namespace

std::map<uint64_t, std::vector<uint8_t>> MkvBlocks::FirstFrames(ByteView segment, uint64_t from,
                                                                 const std::set<uint64_t>& tracks) {
    FrameCollector collector{tracks, {}, 0};
    if (tracks.empty() || from < segment.Begin() || from >= segment.End()) return {};
    ByteView after(segment.Source(), from, segment.End());
    EbmlWalk walk(after, kMaxElementsStepped);
    EbmlHeader child;
    ByteView data = after;
    while (walk.Next(&child, &data)) {
        // Every child starts at or after `from`, so the unsigned difference cannot wrap.
        if (data.Begin() - from > kMaxDistance) break;
        if (child.id != mkv::kCluster) continue;
        collector.Cluster(data.Child(kMaxClusterBytes));
        // Later Clusters are not tried, even if some tracks are still without a frame.
        break;
    }
    return std::move(collector.frames);
}

}  // namespace zan
