// TIFF structure as used by TIFF files, camera raw files, the Exif block of
// a JPEG file and the Multi-Picture index of an MPO file.
//
// Header: byte order "II" (little-endian) or "MM" (big-endian), then 42
// and the 32-bit offset of the first IFD; BigTIFF has 43, the offset size
// 8, a 16-bit 0 and a 64-bit offset. Offsets count from the header's first
// byte. An IFD (image file directory) is an entry count, that many entries
// and the offset of the next IFD (0 for none). An entry is tag u16, type
// u16, value count, and the value itself when it fits the value field
// (4 bytes, 8 in BigTIFF), else the offset of the value.
#pragma once

#include <cstdint>
#include <vector>

#include "io/ByteView.h"

namespace zan {

struct TiffEntry {
    uint16_t tag = 0;
    uint16_t type = 0;
    uint64_t count = 0;
    // Absolute offset of the value field.
    uint64_t fieldPosition = 0;
};

class TiffStructure {
public:
    // Types of entry values used here.
    static constexpr uint16_t kByte = 1, kAscii = 2, kShort = 3, kLong = 4, kRational = 5, kUndefined = 7,
                              kLong8 = 16;

    // tiff starts at the header.
    explicit TiffStructure(ByteView tiff);

    // Reads the header; false when it is none of the three forms.
    bool ReadHeader();
    // The same, also accepting the classic header with the numbers some
    // camera raw formats put in place of 42: "RO" and "RS" (Olympus ORF),
    // 0x55 (Panasonic RW2).
    bool ReadCameraHeader();
    // The loose reading of a classic header: little-endian when the first
    // byte is "I", big-endian otherwise, the 42 not checked, then the
    // 32-bit offset of IFD0. False only when the header is cut short.
    bool ReadLooseHeader();
    bool LittleEndian() const { return little_; }
    bool IsBigTiff() const { return big_; }
    // Offset of IFD0 (0: none).
    uint64_t FirstIfd() const { return firstIfd_; }

    // Reads the IFD at offset (from the header) into entries (at most
    // kMaxEntries) and the next IFD's offset into next. False when the
    // offset is 0, outside the data, or the directory is cut short.
    bool ReadIfd(uint64_t offset, std::vector<TiffEntry>* entries, uint64_t* next);

    // The first value of a BYTE, SHORT, LONG or LONG8 entry; false for
    // other types, a count of 0 or a value outside the data.
    bool FirstUnsigned(const TiffEntry& entry, uint64_t* value);
    // The first n values of a RATIONAL entry (two 32-bit unsigned numbers
    // each, numerator first); false for another type, a count below n, a
    // denominator of 0 or values outside the data.
    bool Rationals(const TiffEntry& entry, double* values, size_t n);
    // The value's bytes, at most maxBytes of them (inline or at its offset;
    // fewer when the data ends sooner).
    std::vector<uint8_t> ValueBytes(const TiffEntry& entry, size_t maxBytes);
    // Absolute position of the value's bytes (the field itself or the
    // offset it holds); false when the value lies outside the data.
    bool ValuePosition(const TiffEntry& entry, uint64_t* position);
    // The value field itself as an unsigned number in the file's byte
    // order, whatever the entry's type (4 bytes, 8 in BigTIFF).
    uint64_t RawField(const TiffEntry& entry);

    // Entries per IFD beyond which the rest is ignored.
    static constexpr uint32_t kMaxEntries = 1024;

    static uint32_t TypeSize(uint16_t type);
    const TiffEntry* Find(const std::vector<TiffEntry>& entries, uint16_t tag) const;

private:
    bool ReadHeaderWith(bool cameraVariants);
    uint16_t U16(ByteView& v) const { return little_ ? v.LE16() : v.BE16(); }
    uint32_t U32(ByteView& v) const { return little_ ? v.LE32() : v.BE32(); }
    uint64_t U64(ByteView& v) const { return little_ ? v.LE64() : v.BE64(); }
    uint64_t Offset(ByteView& v) const { return big_ ? U64(v) : U32(v); }

    ByteView tiff_;
    bool little_ = true;
    bool big_ = false;
    uint64_t firstIfd_ = 0;
};

}  // namespace zan
