// Ends a walk over structures held in the file (tag frames, chained
// headers) when the position it reads from stops advancing or the step
// budget is spent:
//     WalkGuard guard(10000);  while (guard.Step(src.position)) { ... }
// Walks over nested boxes and chunks read through ByteView instead.
#pragma once

#include <cstdint>

namespace zan {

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
