#include "ReadOnlyStream.h"

#include <climits>

namespace {

// TagLib counts in long, which is 32 bits on Windows: positions beyond it
// are reported as its largest value (a tag lies at the start of a file).
long ToLong(uint64_t value) { return value > static_cast<uint64_t>(LONG_MAX) ? LONG_MAX : static_cast<long>(value); }

// Largest block read at once; the tag reader asks for at most its bound on
// a tag body.
constexpr uint64_t kMaxBlock = 64u << 20;

}  // namespace

TagLib::ByteVector ReadOnlyStream::readBlock(unsigned long length) {
    // Never more than the source still holds, whatever is asked for.
    const uint64_t left = position_ < size_ ? size_ - position_ : 0;
    uint64_t want = length < left ? length : left;
    if (want > kMaxBlock) want = kMaxBlock;
    if (want == 0) return TagLib::ByteVector();
    TagLib::ByteVector block(static_cast<unsigned>(want), '\0');
    uint32_t got = 0;
    if (!ReadAt(position_, block.data(), static_cast<uint32_t>(want), &got)) got = 0;
    block.resize(got);
    position_ += got;
    return block;
}

void ReadOnlyStream::seek(long offset, Position p) {
    int64_t base = 0;
    if (p == Current) base = static_cast<int64_t>(position_);
    if (p == End) base = static_cast<int64_t>(size_);
    const int64_t target = base + offset;
    position_ = target < 0 ? 0 : static_cast<uint64_t>(target);
}

long ReadOnlyStream::tell() const { return ToLong(position_); }

long ReadOnlyStream::length() { return ToLong(size_); }
