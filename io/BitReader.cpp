#include "io/BitReader.h"

namespace zan {
namespace {

// Reads one bit at *offset and steps past it; false when the step enters a
// byte beyond lastByte (the test applies after the step, so the last bit of
// byte lastByte cannot be read when it ends at the byte boundary).
bool NextBit(const BitReader& br, int32_t* offset, uint32_t* bit) {
    const int32_t index = *offset >> 3;
    if (index > br.lastByte || index < 0) return false;
    *bit = (br.data[index] >> (7 - (*offset & 7))) & 1u;
    ++*offset;
    if ((*offset & 7) == 0 && (*offset >> 3) > br.lastByte) return false;
    return true;
}

bool ReadBitsAt(const BitReader& br, int32_t n, int32_t* offset, uint32_t* value) {
    uint32_t v = 0;
    for (int32_t i = 0; i < n; ++i) {
        uint32_t bit = 0;
        if (!NextBit(br, offset, &bit)) return false;
        v = (v << 1) | bit;
    }
    *value = v;
    return true;
}

// Exp-Golomb code number k = 2^z + info - 1 (clause 9.1).
bool ReadCodeNum(BitReader* br, uint32_t* k) {
    int32_t offset = br->bitOffset;
    int32_t zeros = 0;
    for (;;) {
        uint32_t bit = 0;
        if (!NextBit(*br, &offset, &bit)) return false;
        if (bit == 1) break;
        if (++zeros > 31) return false;
    }
    uint32_t info = 0;
    if (!ReadBitsAt(*br, zeros, &offset, &info)) return false;
    br->bitOffset = offset;
    *k = static_cast<uint32_t>((uint64_t{1} << zeros) - 1 + info);
    return true;
}

}  // namespace

uint32_t ReadBits(int32_t n, BitReader* br) {
    if (br == nullptr || br->data == nullptr || n < 1 || n > 32) {
        if (br != nullptr) br->failed = true;
        return 0;
    }
    int32_t offset = br->bitOffset;
    uint32_t value = 0;
    if (!ReadBitsAt(*br, n, &offset, &value)) {
        br->failed = true;
        return 0;
    }
    br->bitOffset = offset;
    return value;
}

uint32_t ReadFlag(BitReader* br) { return ReadBits(1, br); }

uint32_t ReadUe(BitReader* br) {
    uint32_t k = 0;
    if (br == nullptr || br->data == nullptr || !ReadCodeNum(br, &k)) {
        if (br != nullptr) br->failed = true;
        return 0;
    }
    return k;
}

int32_t ReadSe(BitReader* br) {
    uint32_t k = 0;
    if (br == nullptr || br->data == nullptr || !ReadCodeNum(br, &k)) {
        if (br != nullptr) br->failed = true;
        return 0;
    }
    // Codes 0, 1, 2, 3, 4 map to 0, 1, -1, 2, -2 (clause 9.1.1).
    return (k & 1) ? static_cast<int32_t>((k + 1) / 2) : -static_cast<int32_t>(k / 2);
}

}  // namespace zan
