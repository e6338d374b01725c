#include "formats/Ac3Header.h"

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
    return h;
}

std::optional<Ac3Header> ParseEac3(const uint8_t* b) {
    BitReader bits(b + 2, Ac3Header::kHeaderBytes - 2);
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
    h.bitRate = static_cast<uint32_t>(uint64_t{h.frameBytes} * 8 * h.sampleRate / h.samples);
    return h;
}

}  // namespace

std::optional<Ac3Header> ParseAc3Header(const uint8_t* b) {
    if (b[0] != 0x0B || b[1] != 0x77) return std::nullopt;
    const uint32_t bsid = b[5] >> 3;
    if (bsid <= 10) return ParseAc3(b);
    if (bsid <= 16) return ParseEac3(b);
    return std::nullopt;
}

}  // namespace zan
