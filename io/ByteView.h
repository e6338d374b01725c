// The bounded reader: a view over the byte range [begin, end) of a source,
// such as one box, chunk, object or element. Every walk over nested
// structures reads through one of these.
//
// A read that would cross the view's end reads nothing, moves the position
// to the end and sets a sticky "ran out" flag, so a parser can decode a
// whole structure and test the flag once. A child view is clamped to its
// parent's end (and so to the source's size), which means a size field read
// from a file can never pull a walk past the structure that holds it:
//
//     ByteView box = parent.Child(size - 8);   // payload, clamped
//     ... read box ...
//     parent.Seek(box.End());                  // leave the child at its end
//
// The view keeps its own position and seeks the source before each read, so
// several views over one handle may be used in turn.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "io/Guid.h"
#include "io/SourceHandle.h"

namespace zan {

class ByteView {
public:
    // The whole source.
    explicit ByteView(SourceHandle& src);
    // [begin, end) cut to the source's size; the position starts at begin.
    ByteView(SourceHandle& src, uint64_t begin, uint64_t end);

    uint64_t Begin() const { return begin_; }
    uint64_t End() const { return end_; }
    uint64_t Size() const { return end_ - begin_; }
    // Absolute offset in the source.
    uint64_t Position() const { return pos_; }
    // Offset from the view's begin.
    uint64_t Offset() const { return pos_ - begin_; }
    uint64_t Left() const { return end_ - pos_; }
    bool Has(uint64_t n) const { return n <= Left(); }
    bool AtEnd() const { return pos_ >= end_; }
    // Sticky: some read, skip or seek asked for bytes the view does not hold.
    bool RanOut() const { return ranOut_; }

    // Moves to an absolute offset inside [begin, end] (the end itself is
    // allowed; a read there fails). Outside: the position goes to the end
    // and the flag is set.
    bool Seek(uint64_t absolute);
    // Moves forward n bytes; past the end as Seek.
    bool Skip(uint64_t n);

    // A view of the next size bytes (fewer when the view ends sooner); the
    // position of this view does not move.
    ByteView Child(uint64_t size) const;
    // Everything from the position to the end, as a view.
    ByteView Rest() const { return Child(Left()); }
    // Child(size) and Skip past it: for structures read one after another.
    ByteView Take(uint64_t size);

    // Exactly n bytes into out, or nothing (flag set, position at the end).
    bool Read(void* out, size_t n);
    // Up to n bytes; returns how many were read (never past the end).
    size_t ReadSome(void* out, size_t n);
    // The next n bytes, or an empty vector when fewer are left. Never
    // allocates more than the view holds, so n may come from the file.
    std::vector<uint8_t> Bytes(size_t n);
    // The next n bytes as text (shorter when the view ends sooner; the flag
    // is then set). Stops at nothing: NULs stay in the string.
    std::string Text(size_t n);

    uint8_t U8();
    uint16_t BE16();
    uint32_t BE24();
    uint32_t BE32();
    uint64_t BE64();
    uint16_t LE16();
    uint32_t LE24();
    uint32_t LE32();
    uint64_t LE64();
    // A four-character code as FourCC() spells it (big-endian).
    uint32_t FourCC() { return BE32(); }
    // A GUID in the little-endian layout of ASF and DirectShow.
    Guid GuidLE();
    // Two's-complement readers for signed fields.
    int16_t SBE16() { return static_cast<int16_t>(BE16()); }
    int32_t SBE32() { return static_cast<int32_t>(BE32()); }
    int16_t SLE16() { return static_cast<int16_t>(LE16()); }
    int32_t SLE32() { return static_cast<int32_t>(LE32()); }

    // Announces that the rest of the view is about to be read whole (see
    // ByteSource::Expect): a source over a remote reader fetches it in one
    // request rather than piece by piece. Reads nothing.
    void Expect() const { src_->Expect(pos_, Left()); }

    SourceHandle& Source() const { return *src_; }

private:
    ByteView(SourceHandle* src, uint64_t begin, uint64_t end, uint64_t pos);
    void RunOut();
    bool Fetch(uint8_t* out, size_t n);

    SourceHandle* src_;
    uint64_t begin_;
    uint64_t end_;
    uint64_t pos_;
    bool ranOut_ = false;
};

}  // namespace zan
