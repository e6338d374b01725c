#include "formats/RiffChunkWalker.h"

namespace zan {

bool RiffChunkWalker::Next(RiffChunkHeader* out) {
    if (!HasNext()) return false;
    current_.start = level_.Position();
    current_.id = level_.BE32();
    current_.size = level_.LE32();
    *out = current_;
    return true;
}

}  // namespace zan
