/*
 * Forwards reads and seeks to the wrapped source and mirrors its offset in position, which changes
 * only when the source reports success. The typed reads go through ReadExact and Read, so position
 * follows them too. Nothing rewinds after a short read: a caller that wants to retry must seek
 * back itself.
 */
#include "io/SourceHandle.h"

namespace zan {

uint32_t SourceHandle::Read(void* buffer, uint32_t count, uint32_t* got) {
    uint32_t n = 0;
    const uint32_t ok = source_->Read(buffer, count, &n);
    // On failure *got is left untouched, so callers preset it to 0 as ReadExact does.
    if (ok != 0) {
        position += n;
        if (got != nullptr) *got = n;
    }
    return ok;
}

uint32_t SourceHandle::Seek(int64_t offset, uint32_t origin) {
    const uint32_t ok = source_->Seek(offset, origin);
    if (ok != 0) {
        // The source reports only success, so the new offset is worked out here. Unsigned
        // wraparound makes negative offsets step back: position 100 with offset -4 gives 96.
        switch (origin) {
            case SeekBegin: position = static_cast<uint64_t>(offset); break;
            case SeekCurrent: position += static_cast<uint64_t>(offset); break;
            case SeekEnd: position = source_->GetSize() + static_cast<uint64_t>(offset); break;
            default: break;
        }
    }
    return ok;
}

bool SourceHandle::ReadExact(void* buffer, uint32_t count) {
    if (count == 0) return true;
    uint32_t got = 0;
    return Read(buffer, count, &got) != 0 && got == count;
}

uint32_t SourceHandle::ReadU8(uint8_t* out) { return ReadExact(out, 1) ? 1 : 0; }

uint32_t SourceHandle::ReadU16(uint16_t* out) {
    uint8_t b[2];
    if (!ReadExact(b, 2)) return 0;
    *out = static_cast<uint16_t>(b[0] | (b[1] << 8));
    return 1;
}

uint32_t SourceHandle::ReadU32(uint32_t* out) {
    uint8_t b[4];
    if (!ReadExact(b, 4)) return 0;
    *out = static_cast<uint32_t>(b[0]) | (static_cast<uint32_t>(b[1]) << 8) | (static_cast<uint32_t>(b[2]) << 16) |
           (static_cast<uint32_t>(b[3]) << 24);
    return 1;
}

uint32_t SourceHandle::ReadU64(uint64_t* out) {
    uint32_t low = 0;
    uint32_t high = 0;
    // *out is written only when both halves arrive, though a failed high half leaves the low four
    // bytes consumed.
    if (ReadU32(&low) == 0 || ReadU32(&high) == 0) return 0;
    *out = (static_cast<uint64_t>(high) << 32) | low;
    return 1;
}

uint32_t SourceHandle::ReadGuid(Guid* out) {
    // Fields go straight into *out, so a failure leaves the earlier ones overwritten: with 6 bytes
    // left, Data1 and Data2 are set before ReadU16 fails on Data3.
    if (ReadU32(&out->Data1) == 0) return 0;
    if (ReadU16(&out->Data2) == 0) return 0;
    if (ReadU16(&out->Data3) == 0) return 0;
    return ReadExact(out->Data4, 8) ? 1 : 0;
}

}  // namespace zan
