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
// lfeon (1), bsid (5), dialnorm (5), compre (1) and compr (8), for 1+1 a
// second dialnorm and compr, then in a dependent substream chanmape (1)
// and chanmap (16): the locations of the channels the substream carries.
//
// A program of more than 5.1 channels is an independent substream and
// dependent substreams after it in the same sync frame; the program has
// every location either of them names. Locations are kept as a 16-bit set
// in chanmap's order, most significant bit first: L, C, R, Ls, Rs, the
// pair Lc/Rc, the pair Lrs/Rrs, Cs, Ts, the pair Lsd/Rsd, the pair Lw/Rw,
// the pair Lvh/Rvh, Cvh, the pair Lts/Rts, LFE2, LFE.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>

namespace zan {

struct Ac3Header {
    static constexpr uint32_t kHeaderBytes = 8;       // enough for every field but chanmap
    static constexpr uint32_t kChannelMapBytes = 12;  // enough for chanmap too

    bool enhanced = false;     // E-AC-3
    uint32_t sampleRate = 0;   // Hz
    uint32_t frameBytes = 0;   // the whole sync frame
    uint32_t samples = 0;      // per channel per frame (1536 for AC-3)
    uint16_t channels = 0;     // full-band channels and the LFE channel
    uint32_t bitRate = 0;      // bit/s: AC-3 from its table, E-AC-3 from the frame size
    uint8_t bsid = 0;
    uint8_t streamType = 0;    // E-AC-3 strmtyp: 0 independent, 1 dependent, 2 AC-3 converted
    uint8_t substreamId = 0;
    // Channel locations: from acmod and lfeon, or from chanmap when a
    // dependent substream has one and it was within the bytes given.
    uint16_t locations = 0;
};

// The header at b, of which size bytes (at least kHeaderBytes) may be
// read; nullopt without the sync word or with a reserved rate, frame size
// or stream id. A dependent substream's chanmap needs kChannelMapBytes.
std::optional<Ac3Header> ParseAc3Header(const uint8_t* b, size_t size = Ac3Header::kHeaderBytes);

// Channel locations of an audio coding mode (acmod) and lfeon; 1+1 (dual
// mono) is taken as L and R.
uint16_t Ac3Locations(uint32_t acmod, uint32_t lfeon);

// Channel locations of the 9-bit chan_loc field of an MP4 "dec3" box
// (Lc/Rc, Lrs/Rrs, Cs, Ts, Lsd/Rsd, Lw/Rw, Lvh/Rvh, Cvh, LFE2): those the
// dependent substreams add to their independent substream.
uint16_t Eac3ChanLocLocations(uint32_t chanLoc);

// Channels at a set of locations: two for each pair.
uint16_t Ac3LocationChannels(uint16_t locations);

}  // namespace zan
