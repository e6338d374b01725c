// The chunks of one RIFF level (the form after its type, or a "LIST"
// after its list type), one after another: a four-character identifier, a
// little-endian u32 size and that many bytes of data, padded to an even
// length (formats/RiffChunk.h). Headers are read through the level's
// bounded view and each chunk is stepped over by its size, so a chunk that
// claims more than the level holds ends the walk at the level's end.
// Callers cap the number of chunks they visit.
#pragma once

#include <cstdint>

#include "formats/RiffChunk.h"
#include "io/ByteView.h"

namespace zan {

struct RiffChunkHeader {
    uint32_t id = 0;     // big-endian, as FourCC("fmt ") gives it
    uint32_t size = 0;   // of the data, without the pad byte
    uint64_t start = 0;  // absolute offset of the header
};

class RiffChunkWalker {
public:
    // Walks level from its position; level moves as the walk goes.
    explicit RiffChunkWalker(ByteView& level) : level_(level) {}

    // Whether another chunk header fits in the level.
    bool HasNext() const { return level_.Left() >= 8; }
    // Reads the next chunk's header, leaving the level at its data; false
    // when fewer than 8 bytes are left.
    bool Next(RiffChunkHeader* out);

    // The current chunk's data, cut to the level, without and with its pad
    // byte. Valid while the level is still at the data (before Advance).
    ByteView Data() const { return level_.Child(current_.size); }
    ByteView PaddedData() const { return level_.Child(RiffPaddedSize(current_.size)); }

    // Steps past the current chunk's data and pad byte; false when they run
    // past the level's end, where the level is then left.
    bool Advance() { return level_.Skip(RiffPaddedSize(current_.size)); }

private:
    ByteView& level_;
    RiffChunkHeader current_;
};

}  // namespace zan
