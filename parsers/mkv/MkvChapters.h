// The Chapters element of a Matroska Segment:
//
//   Chapters
//     EditionEntry          one or more; EditionFlagDefault marks the one
//                           played by default
//       ChapterAtom         one per chapter (atoms nested in an atom are
//                           sub-chapters, not listed)
//         ChapterTimeStart  nanoseconds
//         ChapterDisplay    ChapString, the title (the first display's)
//
// The chapters of the default edition are listed, else those of the first.
#pragma once

#include <cstdint>

#include "core/AttributeStore.h"
#include "io/ByteView.h"

namespace zan {

class MkvChapters {
public:
    // Editions looked at; a file has one or a few.
    static constexpr uint32_t kMaxEditions = 64;
    // Bytes of a title read.
    static constexpr size_t kMaxTitle = 4096;

    // Records the chapters (at most as many as the fact lists hold).
    static void Read(ByteView chapters, AttributeStore& attributes);
};

}  // namespace zan
