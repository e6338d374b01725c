#include "PesPacket.h"

namespace zan::mxpar {
namespace {

// Streams whose packets carry no header fields after the length.
bool HasNoHeaderFields(uint8_t id) {
    return id == 0xBC || id == 0xBE || id == 0xBF || id == 0xF0 || id == 0xF1 || id == 0xF2 || id == 0xF8 ||
           id == 0xFF;
}

}  // namespace

bool ParsePesHeader(std::span<const uint8_t> data, PesHeader* out) {
    if (data.size() < 6 || data[0] != 0 || data[1] != 0 || data[2] != 1 || data[3] < 0xBC) return false;
    *out = PesHeader{};
    out->streamId = data[3];
    out->packetLength = (uint32_t{data[4]} << 8) | data[5];
    if (HasNoHeaderFields(out->streamId)) {
        out->payloadOffset = 6;
        return true;
    }
    if (data.size() >= 9 && (data[6] & 0xC0) == 0x80) {
        // MPEG-2: flags, header data length, then PTS when flagged.
        const size_t end = 9 + size_t{data[8]};
        if (end > data.size()) return false;
        if ((data[7] & 0x80) && data[8] >= 5) {
            out->hasPts = true;
            out->pts = ReadTimeStamp(&data[9]);
        }
        out->payloadOffset = end;
        return true;
    }
    // MPEG-1: up to 16 stuffing bytes, an optional STD buffer field, then
    // PTS (0010), PTS and DTS (0011) or 0F.
    size_t at = 6;
    for (int i = 0; i < 16 && at < data.size() && data[at] == 0xFF; ++i) ++at;
    if (at < data.size() && (data[at] & 0xC0) == 0x40) at += 2;
    if (at >= data.size()) return false;
    const uint8_t b = data[at];
    if ((b & 0xF0) == 0x20 || (b & 0xF0) == 0x30) {
        const size_t end = at + ((b & 0xF0) == 0x20 ? 5 : 10);
        if (end > data.size()) return false;
        out->hasPts = true;
        out->pts = ReadTimeStamp(&data[at]);
        at = end;
    } else if (b == 0x0F) {
        ++at;
    } else {
        return false;
    }
    out->payloadOffset = at;
    return true;
}

}  // namespace zan::mxpar
