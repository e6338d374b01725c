// Start codes (00 00 01) in elementary stream bytes (MPEG-1/2 and MPEG-4
// video, VC-1, and H.264 and HEVC in their byte stream form), and the
// removal of the emulation prevention bytes (00 00 03) of H.264 and HEVC
// NAL units.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

namespace zan {

inline constexpr size_t kNoStartCode = static_cast<size_t>(-1);

// Offset of the first 00 00 01 prefix at or after from; kNoStartCode if none.
size_t FindStartCode(std::span<const uint8_t> data, size_t from);

// Calls visit(code, body) for each start code: code is the byte after the
// prefix, body the bytes from that byte up to the next prefix. Stops when
// visit returns true.
template <class Visit>
void ForEachStartCode(std::span<const uint8_t> data, Visit visit) {
    size_t at = FindStartCode(data, 0);
    while (at != kNoStartCode && at + 3 < data.size()) {
        size_t next = FindStartCode(data, at + 3);
        const size_t end = next == kNoStartCode ? data.size() : next;
        if (visit(data[at + 3], data.subspan(at + 3, end - at - 3))) return;
        at = next;
    }
}

// The RBSP of a NAL unit: its bytes with every 03 after 00 00 dropped, at
// most maxBytes of output (the headers read here are short).
// The result ends with 4 zero bytes, so that a header that fills its NAL
// unit to the last bit can be read to its end.
std::vector<uint8_t> UnescapeNal(std::span<const uint8_t> nal, size_t maxBytes = 1024);

// The first maxBytes of bytes followed by 4 zero bytes, for the same reason.
std::vector<uint8_t> PaddedCopy(std::span<const uint8_t> bytes, size_t maxBytes = 1024);

}  // namespace zan
