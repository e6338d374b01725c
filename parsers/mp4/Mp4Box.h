// ISO base media / QuickTime box framing: the 8-byte header (32-bit size,
// four-character type, both big-endian), and the bounded walk over the
// boxes of a container or of a file.
#pragma once

#include <cstdint>

#include "io/ByteView.h"
#include "io/Readers.h"

namespace zan {

struct BoxHeader {
    uint64_t start = 0;       // offset of the size field
    uint64_t size = 0;        // the whole box, header included, as the file gives it
    uint32_t type = 0;        // FourCC("moov") form: first file byte in the top bits
    uint32_t headerSize = 8;  // 16 with a 64-bit size

    uint64_t PayloadStart() const { return start + headerSize; }
    uint64_t PayloadSize() const { return size > headerSize ? size - headerSize : 0; }
    uint64_t End() const { return start + size; }
};

// Walks the boxes of a container whose payload is `body` (from its current
// position to its end), or the top level of a file. For each box the
// handler is called with the box's header and a view of its payload, cut
// to the container (and so to the file), with the source positioned at the
// payload start; it returns false to fail the walk. The walk then leaves
// the box at the payload view's end, whatever the handler read.
//
// Inside a container, a box whose size is smaller than its own header
// cannot be stepped over and fails the walk (QuickTime files end some lists
// with a 32-bit zero, so fewer than 8 bytes left before the end just end
// the walk); so do more than kMaxChildren boxes. At the top level such a
// box, and the box after the kMaxTopLevelBoxes-th, end the walk, which then
// succeeds; there "mdat" may carry a 64-bit size after its type (a size
// field of 1), for media data of 4 GiB and more. Boxes that run past the
// container or the file end the walk after being handled.
class BoxWalk {
public:
    // Children per container; real files have a few dozen at most.
    static constexpr uint32_t kMaxChildren = 65536;
    // Top-level boxes looked at; a fragmented file has two per fragment.
    static constexpr uint32_t kMaxTopLevelBoxes = 100000;
    // Nesting of walks (containers inside containers, inflated headers).
    static constexpr uint32_t kMaxDepth = 16;

    explicit BoxWalk(uint32_t* depth) : depth_(depth) {}

    template <class Handler>
    bool Children(ByteView body, Handler&& handle) {
        if (*depth_ >= kMaxDepth) return false;
        ++*depth_;
        const bool ok = Run(body, kContainer, handle);
        --*depth_;
        return ok;
    }

    // The boxes of a file (or of a movie header inflated into memory),
    // from the view's position; the top level is not a level of nesting.
    template <class Handler>
    static bool TopLevel(ByteView file, Handler&& handle) {
        return Run(file, kTopLevel, handle);
    }

private:
    struct Rules {
        uint32_t maxBoxes;
        bool strict;         // a box too small or one too many fails the walk (else ends it)
        bool mdatLargeSize;  // "mdat" may carry a 64-bit size
    };
    static constexpr Rules kContainer{kMaxChildren, true, false};
    static constexpr Rules kTopLevel{kMaxTopLevelBoxes, false, true};

    enum class Step { Box, End, Fail };

    // The header of the next box at the parent's position and a view of its
    // payload, the source positioned at the payload.
    static Step Next(ByteView& parent, const Rules& rules, BoxHeader* box, ByteView* payload) {
        box->start = parent.Position();
        box->size = parent.BE32();
        box->type = parent.BE32();
        box->headerSize = 8;
        if (parent.RanOut()) return Step::End;
        if (rules.mdatLargeSize && box->type == FourCC("mdat") && box->size == 1) {
            box->size = parent.BE64();
            box->headerSize = 16;
            if (parent.RanOut() || box->size < 16) return Step::End;
        } else if (box->size < 8) {
            return rules.strict ? Step::Fail : Step::End;
        }
        *payload = parent.Child(box->size - box->headerSize);
        SourceHandle& src = parent.Source();
        if (src.position != payload->Begin() && src.Seek(static_cast<int64_t>(payload->Begin()), SeekBegin) == 0) {
            return Step::Fail;
        }
        return Step::Box;
    }

    template <class Handler>
    static bool Run(ByteView& parent, const Rules& rules, Handler& handle) {
        for (uint32_t boxes = 0; parent.Left() >= 8; ++boxes) {
            if (boxes == rules.maxBoxes) return !rules.strict;
            BoxHeader box;
            ByteView payload = parent.Child(0);
            const Step step = Next(parent, rules, &box, &payload);
            if (step != Step::Box) return step == Step::End;
            if (!handle(box, payload)) return false;
            // A box that reaches the end of its container is the last one.
            if (box.size - box.headerSize >= parent.Left()) return true;
            parent.Seek(payload.End());
        }
        return true;
    }

    uint32_t* depth_;
};

}  // namespace zan
