// ASF object framing and the walk over a run of objects.
//
// Every object starts with a 16-byte GUID and a u64 size that counts these
// 24 bytes. The Header Object (30 bytes of its own: GUID, size, a u32
// object count and two spare bytes) holds the objects that describe the
// file; the Data Object with the packets and the index objects follow it
// at the top level:
//
//   Header Object
//     File Properties, Stream Properties (one per stream), Codec List,
//     Content Description, Extended Content Description,
//     Header Extension
//       Extended Stream Properties (one per stream), Metadata, ...
//   Data Object                  packets, skipped by its size
//   Simple Index / Index         optional
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "io/ByteView.h"
#include "io/Guid.h"
#include "parsers/asf/AsfGuids.h"

namespace zan::asf {

inline constexpr uint64_t kObjectHeaderSize = 24;
inline constexpr uint64_t kHeaderObjectSize = 30;

// Objects visited per run. Real headers hold a few dozen; the cap bounds a
// file made of minimal empty objects.
inline constexpr uint32_t kMaxObjectsPerRun = 1u << 16;

struct Object {
    Guid id;
    uint64_t start;  // absolute offset of the GUID
    uint64_t size;   // as stored, at least 24
};

enum class Step { Next, Stop };

// One row of a parser's dispatch table: the object type, the least size an
// object of that type needs for its fixed fields, and its reader.
template <class Parser>
struct ObjectHandler {
    const Guid* id;
    uint64_t minSize;
    void (*read)(Parser&, ByteView&);
};

// Hands the object's body to the row of its type; an object smaller than
// its type's fixed fields is skipped, an unknown type is ignored.
template <class Parser, size_t N>
void DispatchObject(const ObjectHandler<Parser> (&table)[N], const Object& object, ByteView& body, Parser& parser) {
    for (const ObjectHandler<Parser>& row : table) {
        if (object.id != *row.id) continue;
        if (object.size >= row.minSize) row.read(parser, body);
        return;
    }
}

// What a run does with an object whose size reaches past its parent: the
// header's objects are read as far as they go (a cut file), the Header
// Extension's sub-objects must fit.
enum class Overrun { VisitClamped, End };

// How a run of objects ended: a Stop of the visitor, an object whose size
// is below its own 24 bytes (there is no next object to find), or the end
// of the parent, an object past it, or the cap.
enum class RunEnd { Stopped, BadSize, Done };

// Walks the objects of parent from its position, one after the other. For
// each, visit(object, body) gets a view of the body (after the 24 bytes of
// framing) clamped to the parent; the walk then leaves the object by its
// start + size, whatever the visitor read. It ends on a size below 24, a
// size past the parent's end (after visiting the clamped body, unless
// overrun says End), fewer than 24 bytes left, the cap, or a Stop.
template <class Visit>
RunEnd WalkObjects(ByteView& parent, Visit&& visit, Overrun overrun = Overrun::VisitClamped) {
    for (uint32_t count = 0; count < kMaxObjectsPerRun && parent.Has(kObjectHeaderSize); ++count) {
        Object object;
        object.start = parent.Position();
        object.id = parent.GuidLE();
        object.size = parent.LE64();
        if (parent.RanOut()) return RunEnd::Done;
        if (object.size < kObjectHeaderSize) return RunEnd::BadSize;
        const bool fits = object.size <= parent.End() - object.start;
        if (!fits && overrun == Overrun::End) return RunEnd::Done;
        ByteView body = parent.Child(object.size - kObjectHeaderSize);
        if (visit(object, body) == Step::Stop) return RunEnd::Stopped;
        if (!fits) return RunEnd::Done;
        parent.Seek(object.start + object.size);
    }
    return RunEnd::Done;
}

// Walks a whole file: the header's objects, then the top-level objects
// after the header, as one run for the visitor. A Stop in the header ends
// both, and so does a size below 24 there, as where zeros follow the last
// header object: the walk does not know where the header's objects end,
// and so reads nothing after them. False when the file does not start with
// a Header Object.
template <class Visit>
bool WalkFile(SourceHandle& source, Visit&& visit) {
    ByteView file(source);
    if (file.GuidLE() != kHeaderObject) return false;
    const uint64_t headerSize = file.LE64();
    file.Skip(6);  // object count, two spare bytes
    if (file.RanOut()) return true;
    // A header size too small to hold its own fields says nothing about
    // where the header ends: the run then goes on to the end of the file.
    const uint64_t headerEnd =
        headerSize >= kHeaderObjectSize && headerSize <= file.End() ? headerSize : file.End();
    ByteView header(source, file.Position(), headerEnd);
    if (WalkObjects(header, visit) != RunEnd::Done) return true;
    ByteView top(source, headerEnd, file.End());
    WalkObjects(top, visit);
    return true;
}

// Header Extension body: a spare GUID, a spare u16, the size of the
// sub-object data, then the sub-objects, each of which must fit in that
// data (itself clamped to the object).
template <class Visit>
void WalkHeaderExtension(ByteView& body, Visit&& visit) {
    body.Skip(16 + 2);
    const uint32_t dataSize = body.LE32();
    if (body.RanOut()) return;
    ByteView data = body.Child(dataSize);
    WalkObjects(data, visit, Overrun::End);
}

// UTF-16LE text of byteLength bytes up to its first NUL (an odd last byte
// is dropped); what the view lacks is not read and leaves the view at its
// end.
std::u16string ReadUtf16(ByteView& view, uint64_t byteLength);

// The same with at most maxUnits units kept; the rest is skipped.
std::u16string ReadUtf16Prefix(ByteView& view, uint64_t byteLength, uint64_t maxUnits);

}  // namespace zan::asf
