// The child boxes of one sample entry: the boxes after the entry's fixed
// fields, walked as boxes, with the children of a QuickTime "wave" box
// (the extension of a sound description, which holds the "esds" or "alac"
// box of QuickTime files) in its place.
#pragma once

#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <vector>

#include "io/ByteView.h"

namespace zan {

class Mp4EntryBoxes {
public:
    struct Box {
        uint32_t type = 0;
        uint64_t size = 0;  // the whole box, header included, as the file gives it
        std::vector<uint8_t> payload;  // read only for the types asked for
    };

    // Walks the children of `entry` (a view of the whole sample entry) from
    // `first` bytes into it. Payloads of the `wanted` types are read, up
    // to maxPayload bytes each (as far as the entry holds them).
    Mp4EntryBoxes(uint32_t* walkDepth, ByteView entry, uint64_t first, std::initializer_list<uint32_t> wanted,
                  size_t maxPayload);

    // The first child's type; 0 when there is none.
    uint32_t FirstType() const { return boxes_.empty() ? 0 : boxes_.front().type; }
    // The first box of the type, in file order; null when there is none.
    const Box* Find(uint32_t type) const;
    const std::vector<Box>& All() const { return boxes_; }

private:
    bool Walk(uint32_t* walkDepth, ByteView children);

    std::vector<uint32_t> wanted_;
    size_t maxPayload_;
    std::vector<Box> boxes_;
};

}  // namespace zan
