// Fixtures of DTS core frames: the frame header written by the bit builder,
// and the same frame in the other stored forms (little-endian words, 14 of
// every 16 bits).
#pragma once

#include <cstdint>
#include <utility>
#include <vector>

#include "common/TestSupport.h"

namespace zan::dtstest {

using zantest::Bits;
using zantest::Bytes;

// 48 kHz stereo core frame of 512 samples and `bytes` bytes, LFE present.
inline Bits CoreBits(uint32_t bytes) {
    return Bits().Put(32, 0x7FFE8001).Put(1, 1).Put(5, 31).Put(1, 0).Put(7, 15).Put(14, bytes - 1).Put(6, 2).Put(4, 13)
        .Put(5, 24).Put(10, 0).Put(2, 1);
}

inline Bytes CoreFrame(uint32_t bytes) {
    Bytes frame = CoreBits(bytes).Done(false);
    frame.Zeros(bytes - frame.size());
    return frame;
}

// The same frame stored little-endian, and in 14 of every 16 bits (the
// top two bits of each word repeat bit 13).
inline std::vector<uint8_t> Swapped(const Bytes& be) {
    std::vector<uint8_t> le(be.vec());
    for (size_t i = 0; i + 1 < le.size(); i += 2) std::swap(le[i], le[i + 1]);
    return le;
}

inline std::vector<uint8_t> Packed14(uint32_t codedBytes) {
    const Bytes coded = CoreFrame(codedBytes);
    const uint64_t bitCount = uint64_t{codedBytes} * 8;
    std::vector<uint8_t> out;
    for (uint64_t bit = 0; bit < bitCount; bit += 14) {
        uint32_t word = 0;
        for (uint64_t b = bit; b < bit + 14; ++b) word = word << 1 | (b < bitCount ? (coded[b / 8] >> (7 - b % 8)) & 1u : 0u);
        if ((word & 0x2000) != 0) word |= 0xC000;
        out.push_back(static_cast<uint8_t>(word >> 8));
        out.push_back(static_cast<uint8_t>(word & 0xFF));
    }
    return out;
}

}  // namespace zan::dtstest
