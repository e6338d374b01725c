// Builders of transport and program streams for the MPEG stream tests:
// packets, PSI sections, PES packets and packs, field by field.
#pragma once

#include <algorithm>
#include <vector>

#include "common/TestSupport.h"

namespace zantest::mpeg {

// 33-bit time stamp with its 4-bit prefix and marker bits (5 bytes).
inline Bytes TimeStamp(uint8_t prefix, uint64_t t) {
    return Bytes()
        .U8(static_cast<uint8_t>((prefix << 4) | (((t >> 30) & 7) << 1) | 1))
        .BE16(static_cast<uint16_t>((((t >> 15) & 0x7FFF) << 1) | 1))
        .BE16(static_cast<uint16_t>(((t & 0x7FFF) << 1) | 1));
}

// An MPEG-2 PES packet; length 0 (unbounded) when bounded is false.
inline Bytes Pes(uint8_t streamId, const Bytes& es, bool hasPts = false, uint64_t pts = 0, bool bounded = true) {
    Bytes header;
    header.U8(0x80).U8(hasPts ? 0x80 : 0x00).U8(hasPts ? 5 : 0);
    if (hasPts) header.Append(TimeStamp(2, pts));
    const size_t length = header.size() + es.size();
    return Bytes().BE24(1).U8(streamId).BE16(bounded ? static_cast<uint16_t>(length) : 0).Append(header).Append(es);
}

// One 188-byte packet; the payload is padded with adaptation stuffing and
// must fit (at most 184 bytes, 176 with a PCR).
inline Bytes TsPacket(uint16_t pid, bool unitStart, const Bytes& payload, bool hasPcr = false, uint64_t pcr = 0,
                      uint8_t counter = 0) {
    Bytes p;
    const size_t room = 184 - payload.size();
    const bool adaptation = hasPcr || room > 0;
    p.U8(0x47).BE16(static_cast<uint16_t>((unitStart ? 0x4000 : 0) | pid));
    p.U8(static_cast<uint8_t>((adaptation ? 0x30 : 0x10) | (counter & 15)));
    if (adaptation) {
        const size_t length = room - 1;
        p.U8(static_cast<uint8_t>(length));
        if (length > 0) {
            p.U8(hasPcr ? 0x10 : 0x00);
            size_t used = 1;
            if (hasPcr) {
                p.BE32(static_cast<uint32_t>(pcr >> 1)).U8(static_cast<uint8_t>(((pcr & 1) << 7) | 0x7E)).U8(0);
                used += 6;
            }
            p.Fill(length - used, 0xFF);
        }
    }
    return p.Append(payload);
}

// A PES split over as many packets of one PID as it needs.
inline Bytes TsPes(uint16_t pid, const Bytes& pes, bool pcrFirst = false, uint64_t pcr = 0) {
    Bytes out;
    size_t at = 0;
    uint8_t counter = 0;
    bool first = true;
    while (at < pes.size()) {
        const size_t room = first && pcrFirst ? 176 : 184;
        const size_t n = std::min(room, pes.size() - at);
        Bytes chunk;
        for (size_t i = 0; i < n; ++i) chunk.U8(pes.vec()[at + i]);
        out.Append(TsPacket(pid, first, chunk, first && pcrFirst, pcr, counter++));
        at += n;
        first = false;
    }
    return out;
}

// A PSI section (PAT, PMT) behind a pointer field; the CRC is not checked.
inline Bytes Section(uint8_t tableId, uint16_t idExtension, const Bytes& body) {
    const uint16_t length = static_cast<uint16_t>(5 + body.size() + 4);
    return Bytes()
        .U8(0)  // pointer field
        .U8(tableId)
        .BE16(static_cast<uint16_t>(0xB000 | length))
        .BE16(idExtension)
        .U8(0xC1)
        .U8(0)
        .U8(0)
        .Append(body)
        .BE32(0);
}

struct PatEntry {
    uint16_t program, pmtPid;
};
inline Bytes Pat(const std::vector<PatEntry>& entries) {
    Bytes body;
    for (const PatEntry& e : entries) body.BE16(e.program).BE16(static_cast<uint16_t>(0xE000 | e.pmtPid));
    return TsPacket(0, true, Section(0x00, 1, body));
}

struct PmtStream {
    uint8_t type;
    uint16_t pid;
    Bytes descriptors;
};
inline Bytes Pmt(uint16_t pmtPid, uint16_t program, uint16_t pcrPid, const std::vector<PmtStream>& streams) {
    Bytes body;
    body.BE16(static_cast<uint16_t>(0xE000 | pcrPid)).BE16(0xF000);
    for (const PmtStream& s : streams) {
        body.U8(s.type).BE16(static_cast<uint16_t>(0xE000 | s.pid));
        body.BE16(static_cast<uint16_t>(0xF000 | s.descriptors.size())).Append(s.descriptors);
    }
    return TsPacket(pmtPid, true, Section(0x02, program, body));
}

// 192-, 204- and 208-byte packets from 188-byte ones.
inline Bytes Repacket(const Bytes& ts188, uint32_t size) {
    Bytes out;
    for (size_t at = 0; at + 188 <= ts188.size(); at += 188) {
        if (size == 192) out.BE32(0);
        for (size_t i = 0; i < 188; ++i) out.U8(ts188.vec()[at + i]);
        if (size == 204 || size == 208) out.Zeros(size - 188);
    }
    return out;
}

// An MPEG-2 pack header with its SCR (no stuffing).
inline Bytes Pack(uint64_t scr) {
    return Bytes()
        .BE32(0x000001BA)
        .U8(static_cast<uint8_t>(0x44 | (((scr >> 30) & 7) << 3) | ((scr >> 28) & 3)))
        .U8(static_cast<uint8_t>(scr >> 20))
        .U8(static_cast<uint8_t>((((scr >> 15) & 0x1F) << 3) | 4 | ((scr >> 13) & 3)))
        .U8(static_cast<uint8_t>(scr >> 5))
        .U8(static_cast<uint8_t>(((scr & 0x1F) << 3) | 4))
        .U8(1)
        .BE24(0x0189C3)
        .U8(0xF8);
}

}  // namespace zantest::mpeg
