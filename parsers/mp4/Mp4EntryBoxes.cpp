/*
 * Flattens a sample entry's child boxes into one list, filled during construction and searched by
 * type afterwards.
 */
#include "parsers/mp4/Mp4EntryBoxes.h"

#include <algorithm>

#include "io/Readers.h"
#include "parsers/mp4/Mp4Box.h"

namespace zan {

Mp4EntryBoxes::Mp4EntryBoxes(uint32_t* walkDepth, ByteView entry, uint64_t first,
                             std::initializer_list<uint32_t> wanted, size_t maxPayload)
    : wanted_(wanted), maxPayload_(maxPayload) {
    if (!entry.Skip(first)) return;
    // The result is dropped: boxes collected before a failure stay listed.
    Walk(walkDepth, entry.Rest());
}

bool Mp4EntryBoxes::Walk(uint32_t* walkDepth, ByteView children) {
    BoxWalk walk(walkDepth);
    return walk.Children(children, [&](const BoxHeader& child, ByteView& payload) {
        // The "wave" box itself gets no list item; its children take its place.
        if (child.type == FourCC("wave")) return Walk(walkDepth, payload);
        Box box;
        box.type = child.type;
        box.size = child.size;
        if (std::find(wanted_.begin(), wanted_.end(), child.type) != wanted_.end()) {
            // The minimum is taken in 64 bits, so the cast cannot cut a huge size.
            box.payload = payload.Bytes(static_cast<size_t>(std::min<uint64_t>(payload.Size(), maxPayload_)));
        }
        boxes_.push_back(std::move(box));
        return true;
    });
}

// The pointer leads into boxes_, so it must not outlive this object.
const Mp4EntryBoxes::Box* Mp4EntryBoxes::Find(uint32_t type) const {
    for (const Box& box : boxes_) {
        if (box.type == type) return &box;
    }
    return nullptr;
}

}  // namespace zan
