// KLV coding of MXF files: every item is a 16-byte key (a SMPTE universal
// label, 06 0E 2B 34 ...), a BER length (one byte below 0x80, or 0x8n
// followed by n big-endian bytes) and the value. Partition packs, the
// primer pack, the header metadata sets, index table segments, fill items
// and essence elements all take this form.
#pragma once

#include <array>
#include <cstdint>
#include <optional>

#include "io/ByteView.h"

namespace zan::mxf {

using Ul = std::array<uint8_t, 16>;

struct Klv {
    Ul key{};
    uint64_t start = 0;       // absolute offset of the key
    uint64_t valueStart = 0;  // of the value
    uint64_t length = 0;      // of the value, as stored

    uint64_t End() const { return valueStart + length; }
};

// The item at the view's position; empty when its key is no SMPTE label,
// its length uses more than 8 bytes, or the view ends within them. The
// view is left at the value.
std::optional<Klv> ReadKlv(ByteView& view);

// Whether a label starts with the given bytes; byte 7 (the registry
// version) is not compared, writers use several.
template <size_t N>
bool LabelIs(const Ul& label, const uint8_t (&prefix)[N]) {
    static_assert(N <= 16);
    for (size_t i = 0; i < N; ++i) {
        if (i != 7 && label[i] != prefix[i]) return false;
    }
    return true;
}

}  // namespace zan::mxf
