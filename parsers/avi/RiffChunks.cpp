/*
 * Walks the chunks of a buffer in order and returns the byte behind the first start code found in
 * stream data. Each chunk is searched on its own, so a start code split across two chunks is not
 * found.
 */
#include "parsers/avi/RiffChunks.h"

#include <algorithm>

#include "io/ByteCursor.h"

namespace zan::avi {
namespace {

bool IsDigit(uint8_t c) { return c >= '0' && c <= '9'; }

bool IsIndexChunk(const uint8_t* id) { return id[0] == 'i' && id[1] == 'x' && IsDigit(id[2]) && IsDigit(id[3]); }

bool IsStreamDataChunk(const uint8_t* id) {
    if (!IsDigit(id[0]) || !IsDigit(id[1])) return false;
    const uint8_t a = id[2];
    const uint8_t b = id[3];
    return (a == 'd' && (b == 'c' || b == 'b')) || (a == 'w' && b == 'b') || (a == '_' && b == '_');
}

std::optional<uint8_t> SearchStartCode(const uint8_t* data, size_t size) {
    static constexpr uint8_t kVosStart[] = {0x00, 0x00, 0x01, 0xB0};
    const uint8_t* end = data + size;
    const uint8_t* hit = std::search(data, end, std::begin(kVosStart), std::end(kVosStart));
    // The start code must be followed by its byte inside the chunk.
    if (hit == end || end - hit < 5) return std::nullopt;
    return hit[4];
}

}  // namespace

std::optional<uint8_t> FindMpeg4ProfileLevel(const uint8_t* data, size_t size) {
    ByteCursor cursor(data, size);
    while (cursor.Left() >= 8) {
        const uint8_t* id = cursor.Here();
        cursor.Skip(4);
        const uint32_t chunkSize = cursor.LE32();
        if (!IsIndexChunk(id) && IsStreamDataChunk(id)) {
            // A chunk claiming 1000 bytes with 300 left is searched over those 300.
            const size_t searched = static_cast<size_t>(std::min<uint64_t>(chunkSize, cursor.Left()));
            if (auto level = SearchStartCode(cursor.Here(), searched)) return level;
        }
        const uint64_t padded = RiffPaddedSize(chunkSize);
        // Tested after the search so that a cut-off last chunk is still examined. An odd-sized
        // last chunk without its pad byte also ends the walk here.
        if (padded > cursor.Left()) break;
        cursor.Skip(static_cast<size_t>(padded));
    }
    return std::nullopt;
}

}  // namespace zan::avi
