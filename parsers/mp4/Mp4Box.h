// ISO base media / QuickTime box framing: the 8-byte header (32-bit size,
// four-character type, both big-endian), and the bounded walk over the
// children of a container box.
#pragma once

#include <cstdint>

#include "io/Extent.h"
#include "io/SourceHandle.h"

namespace zan {

struct BoxHeader {
    uint64_t start = 0;  // offset of the size field
    uint64_t size = 0;   // the whole box, header included, as the file gives it
    uint32_t type = 0;   // FourCC("moov") form: first file byte in the top bits

    uint64_t PayloadStart() const { return start + 8; }
    uint64_t PayloadSize() const { return size > 8 ? size - 8 : 0; }
    uint64_t End() const { return start + size; }
};

// Reads size and type at the current position into out. False when fewer
// than 8 bytes of the source are left there.
bool ReadBoxHeader(SourceHandle& src, BoxHeader* out);

// Walks the children of a container whose payload ends at `end` (the
// position is at the payload start). For each child the handler is called
// with the position just after the child's header; it returns false to
// fail the walk. The walk then moves to the child's end.
//
// A child whose size is smaller than its own header cannot be stepped
// over and fails the walk (QuickTime files end some lists with a 32-bit
// zero, so fewer than 8 bytes left before the end just end the walk).
// Children that run past the container end the walk after being handled.
// The container end is cut to the source size: a file that ends inside a
// container ends the walk there.
class BoxWalk {
public:
    // Children per container; real files have a few dozen at most.
    static constexpr uint32_t kMaxChildren = 65536;
    // Nesting of walks (containers inside containers, inflated headers).
    static constexpr uint32_t kMaxDepth = 16;

    explicit BoxWalk(SourceHandle& src, uint32_t* depth) : src_(src), depth_(depth) {}

    template <class Handler>
    bool Children(uint64_t end, Handler&& handle) {
        if (*depth_ >= kMaxDepth) return false;
        ++*depth_;
        const bool ok = Run(end, handle);
        --*depth_;
        return ok;
    }

private:
    template <class Handler>
    bool Run(uint64_t end, Handler& handle) {
        const uint64_t sourceSize = src_.GetSize();
        if (end > sourceSize) end = sourceSize;
        uint64_t pos = src_.position;
        WalkGuard guard(kMaxChildren);
        while (pos < end && end - pos >= 8) {
            if (!guard.Step(pos)) return false;
            if (src_.position != pos && src_.Seek(static_cast<int64_t>(pos), SeekBegin) == 0) return false;
            BoxHeader child;
            if (!ReadBoxHeader(src_, &child)) return true;
            if (child.size < 8) return false;
            if (!handle(child)) return false;
            if (child.size >= end - pos) return true;
            pos += child.size;
        }
        return true;
    }

    SourceHandle& src_;
    uint32_t* depth_;
};

}  // namespace zan
