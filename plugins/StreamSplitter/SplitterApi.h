// The object interface of the stream splitter (Mx_Engine/StreamSplitter):
// one export, CreateSplitterFactory, and objects whose first member points
// at a table of operations, called with the object first in the stdcall
// convention on Windows. Slot 0 of every table is the interface query,
// slot 1 adds a reference, slot 2 releases one. Results are 0 on success
// and negative (as int32) on failure; every out pointer is written on
// every call (null when there is no object).
//
// The objects, as the library walks them:
//   factory  slot 3: open a file (source A); slot 4: a splitter B over A
//   B        slot 4: the program set C
//   C        slot 3: program count; slot 4: program E by index
//   E        queried for kSplitterIidProgramVideo gives D
//   D        slot 4: the list L of H.264 video elements
//   L        slot 3: element count (the result); slot 4: element X by index
//   X        queried for kSplitterIidStereo gives P, for
//            kSplitterIidDependentView gives Q (MVC dependent views only)
//   P        slot 6: signalling found (result, non-zero = yes)
//            slot 7: stereo arrangement (0 none, 1 side by side,
//                    2 top and bottom, 3 multiview coding)
//            slot 8: extra value (status as result): the frame packing
//                    content interpretation type (1 = first frame is the
//                    left view, 2 = the right view), 0 when not known
//
// Beyond the original contract, a source over a host's reader instead of a
// path: the factory answers kSplitterIidReaderFactory with itself, whose
// table is then read as SplitterReaderFactoryTable: slot 5 opens a source A
// over a ZanReader (see zanMediaInfo.h) as slot 3 opens one over a file.
// The splitter made from that source (slot 4) reads the head of the stream
// then; the reader must stay valid until then. A splitter of the original
// contract refuses the interface.
#pragma once

#include <cstdint>

#include "zanMediaInfo.h"

extern "C" {

// 4D952DB2-4E7B-494B-9871-5686358D15E5: a program's video elements.
static const ZanGuid kSplitterIidProgramVideo = {
    0x4D952DB2, 0x4E7B, 0x494B, {0x98, 0x71, 0x56, 0x86, 0x35, 0x8D, 0x15, 0xE5}};
// 6AF1E344-3192-44EB-8CD0-7E5B712CD72B: an element's stereo signalling.
static const ZanGuid kSplitterIidStereo = {
    0x6AF1E344, 0x3192, 0x44EB, {0x8C, 0xD0, 0x7E, 0x5B, 0x71, 0x2C, 0xD7, 0x2B}};
// 9C1E6B47-2A58-4D03-8F6E-0B7D3C95A214: a factory that also opens readers.
static const ZanGuid kSplitterIidReaderFactory = {
    0x9C1E6B47, 0x2A58, 0x4D03, {0x8F, 0x6E, 0x0B, 0x7D, 0x3C, 0x95, 0xA2, 0x14}};
// 5DF243C2-1916-4774-9778-BCE7C6140470: an MVC dependent view.
static const ZanGuid kSplitterIidDependentView = {
    0x5DF243C2, 0x1916, 0x4774, {0x97, 0x78, 0xBC, 0xE7, 0xC6, 0x14, 0x04, 0x70}};

enum : uint32_t {
    kSplitterArrangementNone = 0,
    kSplitterArrangementSideBySide = 1,
    kSplitterArrangementTopAndBottom = 2,
    kSplitterArrangementMultiview = 3,
};

// An object: its first member is its table of operations.
struct SplitterObject {
    const void* table;
};

typedef int32_t(ZAN_STDCALL* SplitterQueryFn)(SplitterObject* self, const ZanGuid* iid, SplitterObject** out);
typedef uint32_t(ZAN_STDCALL* SplitterRefFn)(SplitterObject* self);

#define ZAN_SPLITTER_UNKNOWN_SLOTS \
    SplitterQueryFn query;         \
    SplitterRefFn addRef;          \
    SplitterRefFn release

struct SplitterUnknownTable {
    ZAN_SPLITTER_UNKNOWN_SLOTS;
};

struct SplitterFactoryTable {
    ZAN_SPLITTER_UNKNOWN_SLOTS;
    int32_t(ZAN_STDCALL* openSource)(SplitterObject* self, const zan_char* path, SplitterObject** source);
    int32_t(ZAN_STDCALL* createSplitter)(SplitterObject* self, SplitterObject* source, SplitterObject** splitter);
};

// The factory seen through kSplitterIidReaderFactory.
struct SplitterReaderFactoryTable {
    ZAN_SPLITTER_UNKNOWN_SLOTS;
    int32_t(ZAN_STDCALL* openSource)(SplitterObject* self, const zan_char* path, SplitterObject** source);
    int32_t(ZAN_STDCALL* createSplitter)(SplitterObject* self, SplitterObject* source, SplitterObject** splitter);
    int32_t(ZAN_STDCALL* openReader)(SplitterObject* self, const ZanReader* reader, SplitterObject** source);
};

// Source A: slot 3 gives the file size.
struct SplitterSourceTable {
    ZAN_SPLITTER_UNKNOWN_SLOTS;
    int32_t(ZAN_STDCALL* getSize)(SplitterObject* self, uint64_t* size);
};

// Splitter B: slot 3 gives the packet size (188, 192, 204 or 208).
struct SplitterSplitterTable {
    ZAN_SPLITTER_UNKNOWN_SLOTS;
    int32_t(ZAN_STDCALL* getPacketSize)(SplitterObject* self, uint32_t* size);
    int32_t(ZAN_STDCALL* getPrograms)(SplitterObject* self, SplitterObject** programs);
};

// Program set C and element list L share one shape.
struct SplitterListTable {
    ZAN_SPLITTER_UNKNOWN_SLOTS;
    int32_t(ZAN_STDCALL* count)(SplitterObject* self);
    int32_t(ZAN_STDCALL* item)(SplitterObject* self, uint32_t index, SplitterObject** out);
};

// Program E: slot 3 gives the program number.
struct SplitterProgramTable {
    ZAN_SPLITTER_UNKNOWN_SLOTS;
    int32_t(ZAN_STDCALL* getNumber)(SplitterObject* self, uint32_t* number);
};

// Program video D: slot 3 gives the number of H.264 video elements.
struct SplitterProgramVideoTable {
    ZAN_SPLITTER_UNKNOWN_SLOTS;
    int32_t(ZAN_STDCALL* count)(SplitterObject* self);
    int32_t(ZAN_STDCALL* getElements)(SplitterObject* self, SplitterObject** list);
};

// Element X: slot 3 gives its PID.
struct SplitterElementTable {
    ZAN_SPLITTER_UNKNOWN_SLOTS;
    int32_t(ZAN_STDCALL* getPid)(SplitterObject* self, uint32_t* pid);
};

// Stereo signalling P: slots 3 to 5 give the PID, the PMT stream type and
// the program number; 6 to 8 as above.
struct SplitterStereoTable {
    ZAN_SPLITTER_UNKNOWN_SLOTS;
    int32_t(ZAN_STDCALL* getPid)(SplitterObject* self, uint32_t* pid);
    int32_t(ZAN_STDCALL* getStreamType)(SplitterObject* self, uint32_t* type);
    int32_t(ZAN_STDCALL* getProgramNumber)(SplitterObject* self, uint32_t* number);
    int32_t(ZAN_STDCALL* hasSignalling)(SplitterObject* self);
    int32_t(ZAN_STDCALL* getArrangement)(SplitterObject* self, uint32_t* arrangement);
    int32_t(ZAN_STDCALL* getValue)(SplitterObject* self, uint32_t* value);
};

// Dependent view Q: slot 3 gives its PID.
struct SplitterDependentViewTable {
    ZAN_SPLITTER_UNKNOWN_SLOTS;
    int32_t(ZAN_STDCALL* getPid)(SplitterObject* self, uint32_t* pid);
};

#undef ZAN_SPLITTER_UNKNOWN_SLOTS

typedef int32_t(ZAN_STDCALL* CreateSplitterFactoryFn)(SplitterObject** factory);

}  // extern "C"

// The table of an object, as the given table type.
template <class Table>
inline const Table* SplitterTable(SplitterObject* object) {
    return static_cast<const Table*>(object->table);
}

// Releases an object when there is one.
inline void SplitterRelease(SplitterObject* object) {
    if (object != nullptr) SplitterTable<SplitterUnknownTable>(object)->release(object);
}
