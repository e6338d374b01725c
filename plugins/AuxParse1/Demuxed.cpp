/*
 * Computes a duration in 90 kHz ticks, preferring presentation time stamps over clock references.
 */
#include "Demuxed.h"

namespace zan::mxpar {
namespace {

// a - b for 33-bit time stamps, taking the shorter way round the wrap.
int64_t Difference(uint64_t a, uint64_t b) {
    // Masking makes the subtraction wrap at 33 bits: 10 minus (2^33 - 10) is 20, and the reverse
    // is -20.
    const uint64_t d = (a - b) & (kTimeStampWrap - 1);
    return d >= kTimeStampWrap / 2 ? static_cast<int64_t>(d) - static_cast<int64_t>(kTimeStampWrap)
                                   : static_cast<int64_t>(d);
}

}  // namespace

uint64_t Demuxed::Ticks() const {
    bool haveStart = false;
    uint64_t start = 0;
    for (const auto& s : streams) {
        for (uint64_t pts : s->TimeStamps()) {
            if (!haveStart || Difference(pts, start) < 0) start = pts;
            haveStart = true;
        }
    }
    int64_t end = 0;
    for (const auto& s : streams) {
        for (uint64_t pts : s->TailTimeStamps()) {
            // The last unit's own length counts too, so Describe must run first.
            const int64_t at = Difference(pts, start) + static_cast<int64_t>(s->FrameTicks());
            if (at > end) end = at;
        }
    }
    if (haveStart && end > 0) return static_cast<uint64_t>(end);
    return haveFirst && haveLast ? TicksBetween(first, last) : 0;
}

}  // namespace zan::mxpar
