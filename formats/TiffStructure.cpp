#include "formats/TiffStructure.h"

#include <algorithm>

namespace zan {

TiffStructure::TiffStructure(ByteView tiff) : tiff_(tiff) {}

bool TiffStructure::ReadHeader() { return ReadHeaderWith(false); }
bool TiffStructure::ReadCameraHeader() { return ReadHeaderWith(true); }

bool TiffStructure::ReadHeaderWith(bool cameraVariants) {
    ByteView v = tiff_;
    v.Seek(v.Begin());
    const uint16_t order = v.BE16();
    if (order == 0x4949) {
        little_ = true;
    } else if (order == 0x4D4D) {
        little_ = false;
    } else {
        return false;
    }
    const uint16_t magic = U16(v);
    const bool cameraMagic = magic == 0x4F52 || magic == 0x5352 || magic == 0x0055;
    if (magic == 42 || (cameraVariants && cameraMagic)) {
        big_ = false;
        firstIfd_ = U32(v);
    } else if (magic == 43) {
        big_ = true;
        const uint16_t offsetSize = U16(v);
        const uint16_t zero = U16(v);
        if (offsetSize != 8 || zero != 0) return false;
        firstIfd_ = U64(v);
    } else {
        return false;
    }
    return !v.RanOut();
}

bool TiffStructure::ReadLooseHeader() {
    ByteView v = tiff_;
    v.Seek(v.Begin());
    little_ = v.U8() == 'I';
    big_ = false;
    v.Skip(3);
    firstIfd_ = U32(v);
    return !v.RanOut();
}

uint32_t TiffStructure::TypeSize(uint16_t type) {
    switch (type) {
        case 1: case 2: case 6: case 7: return 1;
        case 3: case 8: return 2;
        case 4: case 9: case 11: case 13: return 4;
        case 5: case 10: case 12: case 16: case 17: case 18: return 8;
        default: return 0;
    }
}

bool TiffStructure::ReadIfd(uint64_t offset, std::vector<TiffEntry>* entries, uint64_t* next) {
    entries->clear();
    *next = 0;
    if (offset == 0 || offset >= tiff_.Size()) return false;
    ByteView v = tiff_;
    v.Seek(tiff_.Begin() + offset);
    const uint64_t count = big_ ? U64(v) : U16(v);
    if (v.RanOut()) return false;
    const uint32_t entrySize = big_ ? 20 : 12;
    const uint32_t n = static_cast<uint32_t>(std::min<uint64_t>(count, kMaxEntries));
    if (!v.Has(static_cast<uint64_t>(n) * entrySize)) return false;
    entries->reserve(n);
    for (uint32_t i = 0; i < n; ++i) {
        TiffEntry e;
        e.tag = U16(v);
        e.type = U16(v);
        e.count = big_ ? U64(v) : U32(v);
        e.fieldPosition = v.Position();
        v.Skip(big_ ? 8 : 4);
        entries->push_back(e);
    }
    if (count <= kMaxEntries) {
        *next = Offset(v);
        if (v.RanOut()) *next = 0;
    }
    return true;
}

const TiffEntry* TiffStructure::Find(const std::vector<TiffEntry>& entries, uint16_t tag) const {
    for (const TiffEntry& e : entries) {
        if (e.tag == tag) return &e;
    }
    return nullptr;
}

bool TiffStructure::ValuePosition(const TiffEntry& entry, uint64_t* position) {
    const uint32_t size = TypeSize(entry.type);
    if (size == 0) return false;
    const uint64_t fieldSize = big_ ? 8 : 4;
    // count * size cannot overflow for a count that fits the field; a
    // larger count is simply an offset value.
    if (entry.count <= fieldSize / size) {
        *position = entry.fieldPosition;
        return true;
    }
    ByteView v(tiff_.Source(), entry.fieldPosition, tiff_.End());
    const uint64_t offset = Offset(v);
    if (v.RanOut() || offset >= tiff_.Size()) return false;
    *position = tiff_.Begin() + offset;
    return true;
}

uint64_t TiffStructure::RawField(const TiffEntry& entry) {
    ByteView v(tiff_.Source(), entry.fieldPosition, tiff_.End());
    const uint64_t value = Offset(v);
    return v.RanOut() ? 0 : value;
}

bool TiffStructure::FirstUnsigned(const TiffEntry& entry, uint64_t* value) {
    if (entry.count == 0) return false;
    uint64_t position = 0;
    if (!ValuePosition(entry, &position)) return false;
    ByteView v(tiff_.Source(), position, tiff_.End());
    switch (entry.type) {
        case kByte: *value = v.U8(); break;
        case kShort: *value = U16(v); break;
        case kLong:
        case 13:  // IFD
            *value = U32(v);
            break;
        case kLong8: *value = U64(v); break;
        default: return false;
    }
    return !v.RanOut();
}

bool TiffStructure::Rationals(const TiffEntry& entry, double* values, size_t n) {
    if (entry.type != kRational || entry.count < n) return false;
    uint64_t position = 0;
    if (!ValuePosition(entry, &position)) return false;
    ByteView v(tiff_.Source(), position, tiff_.End());
    for (size_t i = 0; i < n; ++i) {
        const uint32_t numerator = U32(v);
        const uint32_t denominator = U32(v);
        if (v.RanOut() || denominator == 0) return false;
        values[i] = static_cast<double>(numerator) / denominator;
    }
    return true;
}

std::vector<uint8_t> TiffStructure::ValueBytes(const TiffEntry& entry, size_t maxBytes) {
    uint64_t position = 0;
    if (!ValuePosition(entry, &position)) return {};
    const uint64_t size = entry.count * TypeSize(entry.type);
    // A count too large for 64 bits wraps; the cap below keeps reads small.
    const uint64_t want = entry.count > (UINT64_MAX >> 4) ? maxBytes : std::min<uint64_t>(size, maxBytes);
    ByteView v(tiff_.Source(), position, tiff_.End());
    std::vector<uint8_t> bytes(static_cast<size_t>(std::min<uint64_t>(want, v.Left())));
    v.Read(bytes.data(), bytes.size());
    return bytes;
}

}  // namespace zan
