/*
 * Recognises a DTS core frame by its sync word in four stored packings and derives sample rate,
 * frame size, channels and nominal bit rate from the header. PackingOf picks the packing and
 * Unpack rewrites the start of the frame as plain big-endian bytes, so ParseDtsHeader can read the
 * fields in bit order with the same code for each packing.
 */
#include "formats/DtsHeader.h"

#include "io/BitReader.h"
#include "io/Readers.h"

namespace zan {
namespace {

constexpr uint32_t kRates[16] = {0, 8000, 16000, 32000, 0, 0, 11025, 22050, 44100, 0, 0, 12000, 24000, 48000, 0, 0};
constexpr uint32_t kBitRates[32] = {32000,   56000,   64000,   96000,   112000,  128000,  192000,  224000,
                                    256000,  320000,  384000,  448000,  512000,  576000,  640000,  768000,
                                    960000,  1024000, 1152000, 1280000, 1344000, 1408000, 1411200, 1472000,
                                    1536000, 1920000, 2048000, 3072000, 3840000, 0,       0,       0};
// Channels by AMODE 0 to 15 (higher values are user defined).
constexpr uint16_t kChannels[16] = {1, 2, 2, 2, 2, 3, 3, 4, 4, 5, 6, 6, 6, 7, 8, 8};

std::optional<DtsPacking> PackingOf(const uint8_t* b) {
    const uint32_t v = LoadBE32(b);
    if (v == 0x7FFE8001) return DtsPacking::Be16;
    if (v == 0xFE7F0180) return DtsPacking::Le16;
    // Two 14-bit words hold only 28 of the 32 sync bits. The third word must supply the last four,
    // 0001, followed by FTYPE 1 and SHORT 31; its low 4 bits belong to CPF and NBLKS and may vary.
    if (v == 0x1FFFE800 && (LoadBE16(b + 4) & 0xFFF0) == 0x07F0) return DtsPacking::Be14;
    if (v == 0xFF1F00E8 && (LoadLE16(b + 4) & 0xFFF0) == 0x07F0) return DtsPacking::Le14;
    return std::nullopt;
}

// The header's bits as 16-bit big-endian words of 16 bits each.
void Unpack(const uint8_t* b, DtsPacking packing, uint8_t (&out)[12]) {
    if (packing == DtsPacking::Be16 || packing == DtsPacking::Le16) {
        for (int i = 0; i < 12; i += 2) {
            out[i] = packing == DtsPacking::Be16 ? b[i] : b[i + 1];
            out[i + 1] = packing == DtsPacking::Be16 ? b[i + 1] : b[i];
        }
        return;
    }
    // 14 bits per stored word: gather them into a bit string.
    uint64_t acc = 0;
    // Bits gathered but not yet written. The first word brings 14: one byte goes out and 6 bits
    // stay for the next round. Written bits remain in acc, but the cast to a byte drops them.
    int accBits = 0;
    size_t o = 0;
    for (int w = 0; w < 8 && o < sizeof out; ++w) {
        const uint16_t word = packing == DtsPacking::Be14 ? LoadBE16(b + 2 * w) : LoadLE16(b + 2 * w);
        acc = (acc << 14) | (word & 0x3FFF);
        accBits += 14;
        while (accBits >= 8 && o < sizeof out) {
            out[o++] = static_cast<uint8_t>(acc >> (accBits - 8));
            accBits -= 8;
        }
    }
}

}  // namespace

std::optional<DtsHeader> ParseDtsHeader(const uint8_t* b) {
    const auto packing = PackingOf(b);
    if (!packing) return std::nullopt;
    uint8_t bytes[12] = {};
    Unpack(b, *packing, bytes);
    BitReader bits(bytes + 4, 8);
    ReadBits(1, &bits);  // FTYPE
    ReadBits(5, &bits);  // SHORT
    ReadBits(1, &bits);  // CPF
    const uint32_t nblks = ReadBits(7, &bits);
    const uint32_t fsize = ReadBits(14, &bits);
    const uint32_t amode = ReadBits(6, &bits);
    const uint32_t sfreq = ReadBits(4, &bits);
    const uint32_t rate = ReadBits(5, &bits);
    ReadBits(10, &bits);  // MIX, DYNF, TIMEF, AUXF, HDCD, EXT_AUDIO_ID, EXT_AUDIO, ASPF
    const uint32_t lff = ReadBits(2, &bits);
    // An accepted frame thus has at least 192 samples per channel and 96 coded bytes.
    if (kRates[sfreq] == 0 || nblks < 5 || fsize < 95) return std::nullopt;
    DtsHeader h;
    h.packing = *packing;
    h.sampleRate = kRates[sfreq];
    h.samples = (nblks + 1) * 32;
    const uint32_t coded = fsize + 1;
    // An FSIZE of 1791 means 1792 coded bytes, which take 1792 * 16 / 14 = 2048 bytes as stored.
    h.frameBytes = *packing == DtsPacking::Be14 || *packing == DtsPacking::Le14 ? coded * 16 / 14 : coded;
    // AMODE 16 and up has no table entry and counts as two channels. AMODE 9 with LFE gives 5 + 1
    // = 6.
    h.channels = static_cast<uint16_t>((amode < 16 ? kChannels[amode] : 2) + (lff != 0 ? 1 : 0));
    h.nominalBitRate = kBitRates[rate];
    return h;
}

}  // namespace zan
