/*
 * Turns bytes from a source into integers, GUIDs and UTF-16 text. The fixed-size readers get their
 * bytes through ReadPadded, directly or by way of ReadLE32, so the zero fill lives in one place
 * and the Load functions deal only with byte order. Each call moves the source on, so callers must
 * read fields in the order they are stored.
 */
#include "io/Readers.h"

#include <cstring>

namespace zan {

uint32_t ReadPadded(SourceHandle& src, void* buffer, uint32_t count) {
    uint32_t got = 0;
    // A failed Read counts as 0 bytes whatever it left in got, so the whole buffer is then zeroed.
    if (count == 0 || src.Read(buffer, count, &got) == 0) got = 0;
    if (got < count) std::memset(static_cast<uint8_t*>(buffer) + got, 0, count - got);
    return got;
}

uint8_t ReadByte(SourceHandle& src) {
    uint8_t b[1];
    ReadPadded(src, b, 1);
    return b[0];
}

uint16_t ReadLE16(SourceHandle& src) {
    uint8_t b[2];
    ReadPadded(src, b, 2);
    return LoadLE16(b);
}

uint32_t ReadLE32(SourceHandle& src) {
    uint8_t b[4];
    ReadPadded(src, b, 4);
    return LoadLE32(b);
}

uint64_t ReadLE64(SourceHandle& src) {
    // Separate statements fix the order, low half first; inside one expression the two calls could
    // run in either order.
    const uint64_t low = ReadLE32(src);
    const uint64_t high = ReadLE32(src);
    return low | (high << 32);
}

uint16_t ReadBE16(SourceHandle& src) {
    uint8_t b[2];
    ReadPadded(src, b, 2);
    return LoadBE16(b);
}

uint32_t ReadBE24(SourceHandle& src) {
    uint8_t b[3];
    // In big-endian order the missing bytes are the low ones: with only 12 34 (hex) left the
    // result is 0x123400.
    ReadPadded(src, b, 3);
    return LoadBE24(b);
}

uint32_t ReadBE32(SourceHandle& src) {
    uint8_t b[4];
    ReadPadded(src, b, 4);
    return LoadBE32(b);
}

uint64_t ReadBE64(SourceHandle& src) {
    uint8_t b[8];
    ReadPadded(src, b, 8);
    return LoadBE64(b);
}

void ReadGuidLE(SourceHandle& src, Guid* out) {
    uint8_t b[16];
    ReadPadded(src, b, 16);
    out->Data1 = LoadLE32(b);
    out->Data2 = LoadLE16(b + 4);
    out->Data3 = LoadLE16(b + 6);
    std::memcpy(out->Data4, b + 8, 8);
}

void ReadUtf16(std::u16string& out, int32_t count, SourceHandle& src) {
    if (count <= 0) return;
    // Units past the end would all read as 0; stop at the end instead of
    // letting a count from the file drive a huge string.
    const uint64_t available = src.Remaining() / 2;
    // With 7 bytes left and count 10, n is 3 and the odd byte stays unread.
    const uint32_t n = static_cast<uint32_t>(available < static_cast<uint64_t>(count) ? available : count);
    for (uint32_t i = 0; i < n; ++i) out.push_back(static_cast<char16_t>(ReadLE16(src)));
}

}  // namespace zan
