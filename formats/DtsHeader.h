// The core frame header of DTS Coherent Acoustics (ETSI TS 102 114), as raw
// .dts files and other containers carry it. The frame starts with the sync
// word 7FFE8001 in 16-bit big-endian words; writers also store the words
// little-endian (FE7F0180) and in the 14-bit packing of CD audio (1FFFE800
// 07Fx big-endian, FF1F00E8 F007 little-endian), where every 16-bit word
// holds 14 bits of the stream.
//
// After the 32 sync bits: FTYPE (1), SHORT (5), CPF (1), NBLKS (7: blocks of
// 32 samples minus 1), FSIZE (14: frame bytes minus 1), AMODE (6), SFREQ
// (4), RATE (5), then flags, and LFF (2: LFE present when not 0) at bits
// 83-84.
#pragma once

#include <cstdint>
#include <optional>

namespace zan {

enum class DtsPacking { Be16, Le16, Be14, Le14 };

struct DtsHeader {
    // Bytes the header needs in its stored form (the 14-bit forms spread
    // 96 bits over 7 words).
    static constexpr uint32_t kStoredBytes = 16;

    DtsPacking packing = DtsPacking::Be16;
    uint32_t sampleRate = 0;
    uint32_t samples = 0;      // per channel per frame
    uint32_t frameBytes = 0;   // as stored (14-bit frames take 16/14 of the coded size)
    uint16_t channels = 0;     // AMODE's channels and the LFE channel
    uint32_t nominalBitRate = 0;  // bit/s of the RATE table; 0 for open, variable and lossless
};

// The header at b (kStoredBytes bytes); nullopt without a sync word or with
// a reserved rate or frame size.
std::optional<DtsHeader> ParseDtsHeader(const uint8_t* b);

}  // namespace zan
