// The sync frame header of AC-3 (ATSC A/52) and E-AC-3 (A/52 Annex E)
// elementary streams, as raw .ac3/.eac3 files and other containers carry
// them. Both start with the sync word 0x0B77; the bit stream id (bsid, 5
// bits at the same place in both) tells them apart: up to 10 AC-3, 11 to
// 16 E-AC-3.
//
// AC-3: sync (16), crc1 (16), fscod (2: 48, 44.1, 32 kHz), frmsizecod (6:
// bit rate and frame size from a table), bsid (5), bsmod (3), acmod (3),
// then a mix level for some modes, lfeon (1).
// E-AC-3: sync (16), strmtyp (2), substreamid (3), frmsiz (11: frame size
// in 16-bit words minus 1), fscod (2; 3 means fscod2 follows for the half
// rates), numblkscod (2: 1, 2, 3 or 6 blocks of 256 samples), acmod (3),
// lfeon (1), bsid (5).
#pragma once

#include <cstdint>
#include <optional>

namespace zan {

struct Ac3Header {
    static constexpr uint32_t kHeaderBytes = 8;  // enough for every field read

    bool enhanced = false;     // E-AC-3
    uint32_t sampleRate = 0;   // Hz
    uint32_t frameBytes = 0;   // the whole sync frame
    uint32_t samples = 0;      // per channel per frame (1536 for AC-3)
    uint16_t channels = 0;     // full-band channels and the LFE channel
    uint32_t bitRate = 0;      // bit/s: AC-3 from its table, E-AC-3 from the frame size
    uint8_t bsid = 0;
    uint8_t streamType = 0;    // E-AC-3 strmtyp: 0 independent, 1 dependent, 2 AC-3 converted
    uint8_t substreamId = 0;
};

// The header at b (kHeaderBytes); nullopt without the sync word or with a
// reserved rate, frame size or stream id.
std::optional<Ac3Header> ParseAc3Header(const uint8_t* b);

}  // namespace zan
