// ISO base media / QuickTime box framing: the 8-byte header (32-bit size,
// four-character type, both big-endian), and the bounded walk over the
// children of a container box.
#pragma once

#include <cstdint>

#include "io/ByteView.h"

namespace zan {

struct BoxHeader {
    uint64_t start = 0;  // offset of the size field
    uint64_t size = 0;   // the whole box, header included, as the file gives it
    uint32_t type = 0;   // FourCC("moov") form: first file byte in the top bits

    uint64_t PayloadStart() const { return start + 8; }
    uint64_t PayloadSize() const { return size > 8 ? size - 8 : 0; }
    uint64_t End() const { return start + size; }
};

// Walks the children of a container whose payload is `body` (from its
// current position to its end). For each child the handler is called with
// the child's header and a view of its payload, cut to the container (and
// so to the file), with the source positioned at the payload start; it
// returns false to fail the walk. The walk then leaves the child at the
// payload view's end, whatever the handler read.
//
// A child whose size is smaller than its own header cannot be stepped
// over and fails the walk (QuickTime files end some lists with a 32-bit
// zero, so fewer than 8 bytes left before the end just end the walk).
// Children that run past the container end the walk after being handled.
class BoxWalk {
public:
    // Children per container; real files have a few dozen at most.
    static constexpr uint32_t kMaxChildren = 65536;
    // Nesting of walks (containers inside containers, inflated headers).
    static constexpr uint32_t kMaxDepth = 16;

    explicit BoxWalk(uint32_t* depth) : depth_(depth) {}

    template <class Handler>
    bool Children(ByteView body, Handler&& handle) {
        if (*depth_ >= kMaxDepth) return false;
        ++*depth_;
        const bool ok = Run(body, handle);
        --*depth_;
        return ok;
    }

private:
    template <class Handler>
    static bool Run(ByteView& parent, Handler& handle) {
        for (uint32_t steps = 0; parent.Left() >= 8; ++steps) {
            if (steps == kMaxChildren) return false;
            BoxHeader child;
            child.start = parent.Position();
            child.size = parent.BE32();
            child.type = parent.BE32();
            if (parent.RanOut()) return true;
            if (child.size < 8) return false;
            ByteView payload = parent.Child(child.size - 8);
            SourceHandle& src = parent.Source();
            if (src.position != payload.Begin() && src.Seek(static_cast<int64_t>(payload.Begin()), SeekBegin) == 0) {
                return false;
            }
            if (!handle(child, payload)) return false;
            if (child.size - 8 >= parent.Left()) return true;
            parent.Seek(payload.End());
        }
        return true;
    }

    uint32_t* depth_;
};

}  // namespace zan
