// Bounded reader over bytes already in memory (a box or chunk read whole).
// Reads past the end give 0 and set a sticky `failed` flag, so a parser can
// decode a whole structure and check once at the end.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

#include "io/Readers.h"

namespace zan {

class ByteCursor {
public:
    ByteCursor(const uint8_t* data, size_t size) : data_(data), size_(size) {}

    size_t Position() const { return pos_; }
    size_t Size() const { return size_; }
    size_t Left() const { return pos_ < size_ ? size_ - pos_ : 0; }
    bool Failed() const { return failed_; }
    const uint8_t* Here() const { return data_ + (pos_ < size_ ? pos_ : size_); }

    bool Has(size_t n) const { return n <= Left(); }
    bool Skip(size_t n) {
        if (!Has(n)) { failed_ = true; pos_ = size_; return false; }
        pos_ += n;
        return true;
    }
    bool SeekTo(size_t pos) {
        if (pos > size_) { failed_ = true; return false; }
        pos_ = pos;
        return true;
    }

    uint8_t U8() { return Has(1) ? data_[pos_++] : Fail<uint8_t>(); }
    uint16_t BE16() { return Take<uint16_t>(2, LoadBE16); }
    uint32_t BE24() { return Take<uint32_t>(3, LoadBE24); }
    uint32_t BE32() { return Take<uint32_t>(4, LoadBE32); }
    uint64_t BE64() { return Take<uint64_t>(8, LoadBE64); }
    uint16_t LE16() { return Take<uint16_t>(2, LoadLE16); }
    uint32_t LE32() { return Take<uint32_t>(4, LoadLE32); }
    uint64_t LE64() { return Take<uint64_t>(8, LoadLE64); }

    // A view of the next n bytes (clamped to what is left), consumed.
    std::string_view Bytes(size_t n) {
        if (!Has(n)) { failed_ = true; n = Left(); }
        std::string_view v(reinterpret_cast<const char*>(data_ + pos_), n);
        pos_ += n;
        return v;
    }

private:
    template <class T>
    T Fail() { failed_ = true; pos_ = size_; return T{0}; }
    template <class T, class F>
    T Take(size_t n, F load) {
        if (!Has(n)) return Fail<T>();
        const T v = static_cast<T>(load(data_ + pos_));
        pos_ += n;
        return v;
    }

    const uint8_t* data_;
    size_t size_;
    size_t pos_ = 0;
    bool failed_ = false;
};

}  // namespace zan
