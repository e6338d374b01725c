// EBML, the binary layout under Matroska and WebM. A file is a tree of
// elements; each is
//
//   identifier  1 to 4 bytes; the count of leading zero bits of the first
//               byte, plus one, is the length (0x80.. one byte, 0x40.. two,
//               0x20.. three, 0x10.. four). The marker bit is kept: ids are
//               compared as written (0xAE, 0x4489, 0x1A45DFA3).
//   size        1 to 8 bytes, coded the same way, the marker bit cleared.
//               All value bits set means "unknown" (a live stream's Segment
//               or Cluster); it is read as the largest value and so reaches
//               to the end of the parent, which is what it means.
//   data        size bytes: an unsigned integer, a float, a string, a date
//               or more elements (a "master" element).
//
// All numbers are big-endian. Every read here goes through a ByteView, so a
// size from the file can never carry a walk past the element that holds it
// or past the end of the file.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "io/ByteView.h"

namespace zan {

struct EbmlHeader {
    uint32_t id = 0;
    uint64_t size = 0;  // as coded
    uint32_t length = 0;  // bytes of identifier and size together
};

// Identifier and size at the view's position. False, with the view at its
// end, when they do not fit or are invalid (an identifier whose first byte
// is below 0x10, a size whose first byte is 0).
bool ReadEbmlHeader(ByteView& view, EbmlHeader* out);
// One variable-length size at the view's position.
bool ReadEbmlSize(ByteView& view, uint64_t* out);

// The value of an element whose data is the whole view. Integers of 1 to 8
// bytes; an empty or longer one gives no value, so the element's default
// applies.
std::optional<uint64_t> ReadEbmlUInt(ByteView data);
// Floats: 4 bytes single, 8 double, 0 bytes 0.0; any other size gives no
// value.
std::optional<double> ReadEbmlFloat(ByteView data);
// Dates: a signed 8-byte count of nanoseconds since 2001-01-01T00:00:00
// UTC; any other size gives no value.
std::optional<int64_t> ReadEbmlDate(ByteView data);
// Text of at most maxBytes (the rest is not read), cut at the first NUL:
// strings may be padded with zeros.
std::string ReadEbmlString(ByteView data, size_t maxBytes);

// The children of a master element, one after another:
//
//     EbmlWalk walk(body);
//     EbmlHeader child;
//     ByteView data;
//     while (walk.Next(&child, &data)) { ... }
//
// Each child's data view is clamped to the parent; the walk then moves to
// the child's end. It ends at the parent's end, at an invalid header, after
// a child that ran past the parent's end, or after kMaxChildren children.
class EbmlWalk {
public:
    // Real masters hold a few dozen children; a Segment holds one Cluster a
    // few seconds, so hours of media stay well below this.
    static constexpr uint32_t kMaxChildren = 1u << 16;

    explicit EbmlWalk(ByteView parent, uint32_t maxChildren = kMaxChildren)
        : parent_(parent), left_(maxChildren) {}

    bool Next(EbmlHeader* header, ByteView* data);
    // Offset in the source of the next child's header.
    uint64_t Position() const { return parent_.Position(); }
    // Bytes of children stepped over so far, headers included.
    uint64_t Walked() const { return parent_.Offset(); }

private:
    ByteView parent_;
    uint32_t left_;
    bool done_ = false;
};

// Steps over siblings from the view's position until one has the given
// identifier, comparing only siblings (never looking inside one). Gives up
// once the elements stepped over add up to `limit` bytes or more; a limit
// of 0 gives up at once.
bool FindEbmlElement(ByteView view, uint32_t id, uint64_t limit, EbmlHeader* header, ByteView* data);

}  // namespace zan
