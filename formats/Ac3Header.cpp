#include "formats/Ac3Header.h"

#include <bit>

#include "io/BitReader.h"

namespace zan {
namespace {

constexpr uint32_t kRates[3] = {48000, 44100, 32000};
// kbit/s by frmsizecod / 2.
constexpr uint32_t kBitRates[19] = {32, 40, 48, 56, 64, 80, 96, 112, 128, 160, 192, 224, 256, 320, 384, 448, 512, 576, 640};
// 16-bit words per frame at 44.1 kHz by frmsizecod / 2 (the odd codes add
// one word); 48 kHz frames are 2 x kbit/s words, 32 kHz frames 3 x kbit/s.
constexpr uint32_t kWords44[19] = {69, 87, 104, 121, 139, 174, 208, 243, 278, 348, 417, 487, 557, 696, 835, 975, 1114, 1253, 1393};
// Full-band channels by acmod: 1+1 (dual mono), 1/0, 2/0, 3/0, 2/1, 3/1, 2/2, 3/2.
constexpr uint16_t kChannels[8] = {2, 1, 2, 3, 3, 4, 4, 5};
constexpr uint32_t kBlocks[4] = {1, 2, 3, 6};

constexpr uint16_t kL = 0x8000, kC = 0x4000, kR = 0x2000, kLs = 0x1000, kRs = 0x0800, kCs = 0x0100, kLfe = 0x0001;
// Locations by acmod, in the same order as kChannels.
constexpr uint16_t kModeLocations[8] = {kL | kR, kC, kL | kR, kL | kC | kR, kL | kR | kCs, kL | kC | kR | kCs,
                                        kL | kR | kLs | kRs, kL | kC | kR | kLs | kRs};
// The locations that stand for two channels: Lc/Rc, Lrs/Rrs, Lsd/Rsd,
// Lw/Rw, Lvh/Rvh and Lts/Rts.
constexpr uint16_t kPairs = 0x0400 | 0x0200 | 0x0040 | 0x0020 | 0x0010 | 0x0004;

// What follows bsid as far as chanmap: the locations chanmap names, or
// nullopt when the substream has none or the bytes end before it.
std::optional<uint16_t> ReadChannelMap(BitReader* bits, uint32_t acmod, uint32_t streamType) {
    ReadBits(5, bits);                        // dialnorm
    if (ReadBits(1, bits)) ReadBits(8, bits);  // compre, compr
    if (acmod == 0) {
        ReadBits(5, bits);                        // dialnorm2
        if (ReadBits(1, bits)) ReadBits(8, bits);  // compr2e, compr2
    }
    if (streamType != 1 || !ReadBits(1, bits)) return std::nullopt;  // chanmape
    const uint32_t chanmap = ReadBits(16, bits);
    if (bits->failed || chanmap == 0) return std::nullopt;
    return static_cast<uint16_t>(chanmap);
}

std::optional<Ac3Header> ParseAc3(const uint8_t* b) {
    BitReader bits(b + 4, Ac3Header::kHeaderBytes - 4);  // after sync word and crc1
    const uint32_t fscod = ReadBits(2, &bits);
    const uint32_t frmsizecod = ReadBits(6, &bits);
    const uint32_t bsid = ReadBits(5, &bits);
    ReadBits(3, &bits);  // bsmod
    const uint32_t acmod = ReadBits(3, &bits);
    if (fscod == 3 || frmsizecod >= 38) return std::nullopt;
    if ((acmod & 1) != 0 && acmod != 1) ReadBits(2, &bits);  // cmixlev
    if ((acmod & 4) != 0) ReadBits(2, &bits);                 // surmixlev
    if (acmod == 2) ReadBits(2, &bits);                       // dsurmod
    const uint32_t lfeon = ReadBits(1, &bits);
    Ac3Header h;
    h.bsid = static_cast<uint8_t>(bsid);
    h.sampleRate = kRates[fscod];
    const uint32_t kbps = kBitRates[frmsizecod >> 1];
    h.bitRate = kbps * 1000;
    uint32_t words = fscod == 0 ? 2 * kbps : fscod == 2 ? 3 * kbps : kWords44[frmsizecod >> 1] + (frmsizecod & 1);
    h.frameBytes = words * 2;
    h.samples = 1536;
    h.channels = static_cast<uint16_t>(kChannels[acmod] + lfeon);
    h.locations = Ac3Locations(acmod, lfeon);
    return h;
}

std::optional<Ac3Header> ParseEac3(const uint8_t* b, size_t size) {
    const size_t bytes = size < Ac3Header::kChannelMapBytes ? size : Ac3Header::kChannelMapBytes;
    BitReader bits(b + 2, static_cast<int32_t>(bytes - 2));
    Ac3Header h;
    h.enhanced = true;
    h.streamType = static_cast<uint8_t>(ReadBits(2, &bits));
    h.substreamId = static_cast<uint8_t>(ReadBits(3, &bits));
    const uint32_t frmsiz = ReadBits(11, &bits);
    const uint32_t fscod = ReadBits(2, &bits);
    uint32_t blocks = 6;
    if (fscod == 3) {
        const uint32_t fscod2 = ReadBits(2, &bits);
        if (fscod2 == 3) return std::nullopt;
        h.sampleRate = kRates[fscod2] / 2;
    } else {
        h.sampleRate = kRates[fscod];
        blocks = kBlocks[ReadBits(2, &bits)];
    }
    const uint32_t acmod = ReadBits(3, &bits);
    const uint32_t lfeon = ReadBits(1, &bits);
    h.bsid = static_cast<uint8_t>(ReadBits(5, &bits));
    if (h.streamType == 3) return std::nullopt;
    h.frameBytes = (frmsiz + 1) * 2;
    h.samples = blocks * 256;
    h.channels = static_cast<uint16_t>(kChannels[acmod] + lfeon);
    h.locations = Ac3Locations(acmod, lfeon);
    if (const auto chanmap = ReadChannelMap(&bits, acmod, h.streamType)) {
        h.locations = *chanmap;
        h.channels = Ac3LocationChannels(*chanmap);
    }
    h.bitRate = static_cast<uint32_t>(uint64_t{h.frameBytes} * 8 * h.sampleRate / h.samples);
    return h;
}

}  // namespace

std::optional<Ac3Header> ParseAc3Header(const uint8_t* b, size_t size) {
    if (size < Ac3Header::kHeaderBytes || b[0] != 0x0B || b[1] != 0x77) return std::nullopt;
    const uint32_t bsid = b[5] >> 3;
    if (bsid <= 10) return ParseAc3(b);
    if (bsid <= 16) return ParseEac3(b, size);
    return std::nullopt;
}

uint16_t Ac3Locations(uint32_t acmod, uint32_t lfeon) {
    return static_cast<uint16_t>(kModeLocations[acmod & 7] | (lfeon != 0 ? kLfe : 0));
}

uint16_t Eac3ChanLocLocations(uint32_t chanLoc) {
    // chan_loc's first eight bits are chanmap's Lc/Rc to Cvh; its last is
    // LFE2, which chanmap has after Lts/Rts.
    return static_cast<uint16_t>((((chanLoc >> 1) & 0xFF) << 3) | ((chanLoc & 1) << 1));
}

uint16_t Ac3LocationChannels(uint16_t locations) {
    return static_cast<uint16_t>(std::popcount(locations) + std::popcount(static_cast<uint16_t>(locations & kPairs)));
}

}  // namespace zan
