/*
 * Finds codec details by scanning AVI movie data already in memory. One walker steps from chunk to
 * chunk and hands stream payloads to a callback, which ends the walk by returning true. The MPEG-4
 * scan searches each payload for a start code, while the H.264 scan keeps to one stream's video
 * chunks and parses their NAL units. Nothing is kept between calls.
 */
#include "parsers/avi/RiffChunks.h"

#include <algorithm>

#include "formats/H264Sps.h"
#include "formats/StartCodes.h"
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

// Five bytes are the least that can match: 00 00 01 B0 F5 gives 0xF5, the same data cut after B0
// gives nothing.
std::optional<uint8_t> SearchStartCode(const uint8_t* data, size_t size) {
    static constexpr uint8_t kVosStart[] = {0x00, 0x00, 0x01, 0xB0};
    const uint8_t* end = data + size;
    const uint8_t* hit = std::search(data, end, std::begin(kVosStart), std::end(kVosStart));
    // The start code must be followed by its byte inside the chunk.
    if (hit == end || end - hit < 5) return std::nullopt;
    return hit[4];
}

// Calls visit(id, payload) for each chunk of movie data held in memory that
// carries stream data (two digits + "dc", "db", "wb" or "__"), its payload
// cut at the end of the buffer, until visit returns true. Index chunks and
// anything else are skipped by their size.
template <class Visit>
void ForEachDataChunk(const uint8_t* data, size_t size, Visit visit) {
    ByteCursor cursor(data, size);
    while (cursor.Left() >= 8) {
        const uint8_t* id = cursor.Here();
        cursor.Skip(4);
        const uint32_t chunkSize = cursor.LE32();
        if (!IsIndexChunk(id) && IsStreamDataChunk(id)) {
            const size_t searched = static_cast<size_t>(std::min<uint64_t>(chunkSize, cursor.Left()));
            if (visit(id, std::span<const uint8_t>(cursor.Here(), searched))) return;
        }
        // The step is the declared size with its pad byte, not the part searched: size 5 moves 6
        // bytes. A chunk reaching past the buffer is the last one.
        const uint64_t padded = RiffPaddedSize(chunkSize);
        if (padded > cursor.Left()) break;
        cursor.Skip(static_cast<size_t>(padded));
    }
}

}  // namespace

std::optional<uint8_t> FindMpeg4ProfileLevel(const uint8_t* data, size_t size) {
    std::optional<uint8_t> level;
    ForEachDataChunk(data, size, [&](const uint8_t*, std::span<const uint8_t> payload) {
        level = SearchStartCode(payload.data(), payload.size());
        return level.has_value();
    });
    return level;
}

std::optional<VideoCodingFacts> FindH264SpsFacts(std::span<const uint8_t> bytes) {
    std::optional<VideoCodingFacts> found;
    ForEachStartCode(bytes, [&](uint8_t code, std::span<const uint8_t> nal) {
        // The low five bits are the NAL unit type: 0x67 and 0x27 both give 7, a sequence parameter
        // set.
        if ((code & 0x1F) != kH264NalSps) return false;
        VideoCodingFacts facts;
        // A set that cannot be read does not end the search, and its partly filled facts are
        // dropped.
        if (!ReadH264SpsFacts(nal, &facts)) return false;
        found = facts;
        return true;
    });
    return found;
}

std::optional<VideoCodingFacts> FindH264SpsFactsInMovie(const uint8_t* data, size_t size, uint32_t streamNumber) {
    // Chunk identifiers have room for two decimal digits: stream 12 is matched as '1', '2'.
    if (streamNumber > 99) return std::nullopt;
    const uint8_t tens = static_cast<uint8_t>('0' + streamNumber / 10);
    const uint8_t units = static_cast<uint8_t>('0' + streamNumber % 10);
    std::optional<VideoCodingFacts> found;
    ForEachDataChunk(data, size, [&](const uint8_t* id, std::span<const uint8_t> payload) {
        // Testing only the 'd' admits both "dc" and "db" and keeps out the "wb" and "__" chunks.
        if (id[0] != tens || id[1] != units || id[2] != 'd') return false;
        found = FindH264SpsFacts(payload);
        return found.has_value();
    });
    return found;
}

}  // namespace zan::avi
