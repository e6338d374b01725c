// Helpers that keep walks over boxes, chunks and elements bounded: a byte
// range a child may not leave, size clamping against what the file holds,
// and a guard that ends a loop when it stops advancing or runs too long.
#pragma once

#include <cstdint>

#include "io/SourceHandle.h"

namespace zan {

// A byte range [begin, end) of the source, such as a box's payload.
struct Extent {
    uint64_t begin = 0;
    uint64_t end = 0;

    uint64_t Size() const { return end > begin ? end - begin : 0; }
    bool Contains(uint64_t pos) const { return pos >= begin && pos < end; }
    // True when n bytes starting at pos lie inside the range.
    bool Holds(uint64_t pos, uint64_t n) const { return pos >= begin && pos <= end && n <= end - pos; }
    uint64_t LeftFrom(uint64_t pos) const { return pos < end ? end - pos : 0; }
    // The range of n bytes at pos, cut to this range.
    Extent Sub(uint64_t pos, uint64_t n) const {
        const uint64_t b = pos < begin ? begin : (pos > end ? end : pos);
        const uint64_t e = n > end - b ? end : b + n;
        return {b, e};
    }
};

// The whole source as an extent.
inline Extent WholeSource(SourceHandle& src) { return {0, src.GetSize()}; }

// A size read from the file, limited to what is left in the source from
// the current position.
inline uint64_t ClampToSource(SourceHandle& src, uint64_t size) {
    const uint64_t left = src.Remaining();
    return size < left ? size : left;
}

// Ends a walk when the position does not advance or the step budget is
// spent:  WalkGuard guard(10000);  while (guard.Step(src.position)) { ... }
class WalkGuard {
public:
    explicit WalkGuard(uint32_t maxSteps) : stepsLeft_(maxSteps) {}

    // Call at the top of each iteration with the position the step starts at.
    bool Step(uint64_t position) {
        if (stepsLeft_ == 0) return false;
        if (started_ && position <= last_) return false;
        started_ = true;
        last_ = position;
        --stepsLeft_;
        return true;
    }

private:
    uint32_t stepsLeft_;
    uint64_t last_ = 0;
    bool started_ = false;
};

}  // namespace zan
