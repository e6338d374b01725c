/*
 * Serves reads from a buffer the object owns. Read consumes bytes at a position that Seek moves,
 * while ReadAt takes its own offset and leaves that position alone. Both cut a request to the
 * bytes left, and at the end they return 0 without writing *got.
 */
#include "io/MemorySource.h"

#include <cstring>

namespace zan {

MemorySource::MemorySource(const void* data, size_t size)
    : bytes_(static_cast<const unsigned char*>(data), static_cast<const unsigned char*>(data) + size) {}

uint32_t MemorySource::Read(void* buffer, uint32_t count, uint32_t* got) {
    const int64_t remaining = static_cast<int64_t>(bytes_.size()) - static_cast<int64_t>(position_);
    if (remaining <= 0) return 0;
    // With 10 bytes left, a request for 16 copies 10 and still succeeds, so callers must look at
    // *got.
    const uint32_t n = remaining >= count ? count : static_cast<uint32_t>(remaining);
    if (n != 0) std::memcpy(buffer, bytes_.data() + position_, n);
    position_ += n;
    *got = n;
    return 1;
}

uint32_t MemorySource::ReadAt(uint64_t offset, void* buffer, uint32_t count, uint32_t* got) {
    if (offset >= bytes_.size()) return 0;
    const uint64_t left = bytes_.size() - offset;
    const uint32_t n = left >= count ? count : static_cast<uint32_t>(left);
    if (n != 0) std::memcpy(buffer, bytes_.data() + offset, n);
    *got = n;
    return 1;
}

uint32_t MemorySource::Seek(int64_t offset, uint32_t origin) {
    const int64_t size = static_cast<int64_t>(bytes_.size());
    int64_t base;
    switch (origin) {
        case SeekBegin: base = 0; break;
        case SeekCurrent: base = static_cast<int64_t>(position_); break;
        case SeekEnd: base = size; break;
        default: return 1;  // an unknown origin succeeds without moving
    }
    // Tested before the sum because signed overflow is undefined: with base 10, an offset of
    // INT64_MAX is refused here.
    if ((offset > 0 && base > INT64_MAX - offset) || (offset < 0 && base < INT64_MIN - offset)) return 0;
    const int64_t target = base + offset;
    // The end itself is a valid position, as in a file; a read there gives
    // 0 bytes.
    if (target < 0 || target > size) return 0;
    position_ = static_cast<uint64_t>(target);
    return 1;
}

}  // namespace zan
