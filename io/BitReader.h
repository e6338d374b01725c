// MSB-first bit reader over a buffer, with the Exp-Golomb codes of H.264
// (ITU-T H.264 clause 9.1). A read fails when it would step into a byte
// whose index is greater than lastByte; a failed read leaves bitOffset as
// it was and returns 0.
#pragma once

#include <cstdint>

namespace zan {

struct BitReader {
    int32_t bitOffset = 0;  // next bit, counted from the start of data
    int32_t lastByte = -1;  // index of the last byte that may be entered
    const uint8_t* data = nullptr;
    bool failed = false;    // set by any failed read, never cleared

    BitReader() = default;
    BitReader(const uint8_t* bytes, int32_t size) : lastByte(size - 1), data(bytes) {}
};

uint32_t ReadBits(int32_t n, BitReader* br);
uint32_t ReadFlag(BitReader* br);
uint32_t ReadUe(BitReader* br);
int32_t ReadSe(BitReader* br);

}  // namespace zan
