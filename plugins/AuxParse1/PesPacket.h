// PES packet headers (ISO/IEC 13818-1 2.4.3.6, and the MPEG-1 system
// layer's packet header of ISO/IEC 11172-1 2.4.3.3).
#pragma once

#include <cstdint>
#include <span>

namespace zan::mxpar {

struct PesHeader {
    uint8_t streamId = 0;
    uint32_t packetLength = 0;  // bytes after the length field; 0 = unbounded (video in TS)
    size_t payloadOffset = 0;   // from the 00 00 01 prefix
    bool hasPts = false;
    uint64_t pts = 0;
};

// The 33-bit time stamp of the 5 bytes at p (marker bits skipped).
inline uint64_t ReadTimeStamp(const uint8_t* p) {
    return (uint64_t{static_cast<uint8_t>((p[0] >> 1) & 7)} << 30) | (uint64_t{p[1]} << 22) |
           (uint64_t{static_cast<uint8_t>(p[2] >> 1)} << 15) | (uint64_t{p[3]} << 7) | (p[4] >> 1);
}

// Parses the header at the start of data (00 00 01 id ...); false when
// the bytes are not a PES header or it does not fit in them.
bool ParsePesHeader(std::span<const uint8_t> data, PesHeader* out);

}  // namespace zan::mxpar
