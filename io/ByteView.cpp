/*
 * Every fetch of file bytes ends in Fetch, which moves the handle to this view's position and
 * loops until the whole count has arrived. Read checks the bounds first and the fixed-width
 * readers build on it, while ReadSome and Text cut the count to what is left. All rely on begin_
 * <= pos_ <= end_, which the constructors set up and each move keeps.
 */
#include "io/ByteView.h"

#include <algorithm>

#include "io/Readers.h"

namespace zan {

ByteView::ByteView(SourceHandle& src) : ByteView(src, 0, src.GetSize()) {}

ByteView::ByteView(SourceHandle& src, uint64_t begin, uint64_t end) : src_(&src) {
    const uint64_t size = src.GetSize();
    // end_ is cut first and begin_ then cut to it, so Left() cannot wrap: 120 to 200 over a
    // 100-byte source becomes an empty view at 100.
    end_ = std::min(end, size);
    begin_ = std::min(begin, end_);
    pos_ = begin_;
}

ByteView::ByteView(SourceHandle* src, uint64_t begin, uint64_t end, uint64_t pos)
    : src_(src), begin_(begin), end_(end), pos_(pos) {}

void ByteView::RunOut() {
    ranOut_ = true;
    pos_ = end_;
}

bool ByteView::Seek(uint64_t absolute) {
    if (absolute < begin_ || absolute > end_) {
        RunOut();
        return false;
    }
    pos_ = absolute;
    return true;
}

bool ByteView::Skip(uint64_t n) {
    // Comparing with Left() avoids pos_ + n, which could wrap for a huge n.
    if (n > Left()) {
        RunOut();
        return false;
    }
    pos_ += n;
    return true;
}

ByteView ByteView::Child(uint64_t size) const {
    const uint64_t end = pos_ + std::min(size, Left());
    return ByteView(src_, pos_, end, pos_);
}

ByteView ByteView::Take(uint64_t size) {
    ByteView child = Child(size);
    // Tested before pos_ moves, because Left() shrinks afterwards. The child starts with its own
    // flag clear.
    if (size > Left()) ranOut_ = true;
    pos_ = child.End();
    return child;
}

// Reads n bytes at pos_ from the source; the caller has checked that they
// lie inside the view. A short read (the file shrank, an I/O error) counts
// as running out.
bool ByteView::Fetch(uint8_t* out, size_t n) {
    if (n == 0) return true;
    // Another view may have moved the shared handle since this view's last read.
    if (src_->position != pos_ && src_->Seek(static_cast<int64_t>(pos_), SeekBegin) == 0) {
        RunOut();
        return false;
    }
    size_t done = 0;
    while (done < n) {
        // Read takes a 32-bit count, so a larger request goes out in pieces of at most 1 GiB.
        const uint32_t want = static_cast<uint32_t>(std::min<size_t>(n - done, 1u << 30));
        uint32_t got = 0;
        // A success with 0 bytes must end the loop too, or it would spin forever. Earlier pieces
        // may already be in out.
        if (src_->Read(out + done, want, &got) == 0 || got == 0) {
            RunOut();
            return false;
        }
        done += got;
    }
    pos_ += n;
    return true;
}

bool ByteView::Read(void* out, size_t n) {
    if (n > Left()) {
        RunOut();
        return false;
    }
    return Fetch(static_cast<uint8_t*>(out), n);
}

size_t ByteView::ReadSome(void* out, size_t n) {
    const size_t take = static_cast<size_t>(std::min<uint64_t>(n, Left()));
    return Fetch(static_cast<uint8_t*>(out), take) ? take : 0;
}

std::vector<uint8_t> ByteView::Bytes(size_t n) {
    if (n > Left()) {
        RunOut();
        return {};
    }
    std::vector<uint8_t> bytes(n);
    if (!Fetch(bytes.data(), n)) return {};
    return bytes;
}

std::string ByteView::Text(size_t n) {
    const size_t take = static_cast<size_t>(std::min<uint64_t>(n, Left()));
    std::string text(take, '\0');
    if (!Fetch(reinterpret_cast<uint8_t*>(text.data()), take)) return {};
    if (take < n) ranOut_ = true;
    return text;
}

uint8_t ByteView::U8() {
    uint8_t b = 0;
    return Read(&b, 1) ? b : 0;
}

#define ZAN_VIEW_READ(Name, Type, n, Load)  \
    Type ByteView::Name() {                 \
        uint8_t b[n] = {};                  \
        return Read(b, n) ? Load(b) : Type{0}; \
    }
ZAN_VIEW_READ(BE16, uint16_t, 2, LoadBE16)
ZAN_VIEW_READ(BE24, uint32_t, 3, LoadBE24)
ZAN_VIEW_READ(BE32, uint32_t, 4, LoadBE32)
ZAN_VIEW_READ(BE64, uint64_t, 8, LoadBE64)
ZAN_VIEW_READ(LE16, uint16_t, 2, LoadLE16)
ZAN_VIEW_READ(LE32, uint32_t, 4, LoadLE32)
ZAN_VIEW_READ(LE64, uint64_t, 8, LoadLE64)
#undef ZAN_VIEW_READ

uint32_t ByteView::LE24() {
    uint8_t b[3] = {};
    if (!Read(b, 3)) return 0;
    return b[0] | (static_cast<uint32_t>(b[1]) << 8) | (static_cast<uint32_t>(b[2]) << 16);
}

Guid ByteView::GuidLE() {
    uint8_t b[16] = {};
    // Stays all zero when fewer than 16 bytes are left.
    Guid g{};
    if (!Read(b, 16)) return g;
    g.Data1 = LoadLE32(b);
    g.Data2 = LoadLE16(b + 4);
    g.Data3 = LoadLE16(b + 6);
    for (int i = 0; i < 8; ++i) g.Data4[i] = b[8 + i];
    return g;
}

}  // namespace zan
