/*
 * Analyses the head of a transport stream once, when a splitter is made from a source, and serves
 * the result through small reference-counted objects with tables of operations. The splitter and
 * the objects reached from it share that one constant Analysis and add at most a program and an
 * element index. Walking them therefore reads nothing more from the source, and an object stays
 * usable after the one it came from is released. Each new object is handed out with one reference,
 * which the caller must release.
 */
#include "SplitterObjects.h"

#include <atomic>
#include <cstring>
#include <memory>
#include <new>
#include <vector>

#include "Demuxed.h"
#include "EngineInput.h"
#include "StereoSignalling.h"
#include "io/ReaderSource.h"

namespace zan::splitter {
namespace {

// The set high bit makes every failure negative as int32: 0x80004005 becomes -2147467259.
constexpr int32_t kOk = 0;
constexpr int32_t kFail = static_cast<int32_t>(0x80004005u);
constexpr int32_t kNoInterface = static_cast<int32_t>(0x80004002u);
constexpr int32_t kBadPointer = static_cast<int32_t>(0x80004003u);

// 00000000-0000-0000-C000-000000000046: the base interface every object answers.
constexpr ZanGuid kIidUnknown = {0, 0, 0, {0xC0, 0, 0, 0, 0, 0, 0, 0x46}};

// A null iid matches nothing, so a query with one ends in kNoInterface.
bool SameIid(const ZanGuid* a, const ZanGuid& b) { return a != nullptr && std::memcmp(a, &b, sizeof b) == 0; }

// Relaxed order is enough, since the number guards no other data.
std::atomic<uint32_t> gLive{0};

// What the splitter found in the head of a transport stream.
struct Analysis {
    uint32_t packetSize = 0;
    std::vector<ProgramElements> programs;
};

// Every object: the table first, then the reference count. Objects are
// plain (no virtual functions), so that the table sits at offset 0.
struct Object : SplitterObject {
    // The first reference belongs to whoever asked for the object, so a new one is handed out
    // without AddRef.
    std::atomic<uint32_t> refs{1};
    // Set by Make for the concrete type. Without a virtual destructor, deleting through Object
    // would not run the destructors of members such as the shared analysis.
    void (*destroy)(Object*) = nullptr;
};

template <class T>
T* Self(SplitterObject* o) {
    // Nothing is checked here: the cast holds because an operation stands only in the tables of
    // objects made as its T. Keep the two matched when adding a table.
    return static_cast<T*>(static_cast<Object*>(o));
}

template <class T>
void Destroy(Object* o) {
    delete static_cast<T*>(o);
    gLive.fetch_sub(1, std::memory_order_relaxed);
}

// Allocates an object with its table; null when out of memory.
template <class T, class Table, class... Args>
T* Make(const Table* table, Args&&... args) {
    T* o = new (std::nothrow) T(std::forward<Args>(args)...);
    if (o == nullptr) return nullptr;
    // Table and destroy must both be set before the object leaves here, since callers reach it
    // only through the table and Release ends in destroy.
    o->table = table;
    o->destroy = &Destroy<T>;
    gLive.fetch_add(1, std::memory_order_relaxed);
    return o;
}

uint32_t ZAN_STDCALL AddRef(SplitterObject* self) { return Self<Object>(self)->refs.fetch_add(1) + 1; }

uint32_t ZAN_STDCALL Release(SplitterObject* self) {
    Object* o = Self<Object>(self);
    // fetch_sub gives the value before the subtraction, so of two threads releasing at once only
    // the one that takes the count from 1 to 0 destroys the object.
    const uint32_t left = o->refs.fetch_sub(1) - 1;
    if (left == 0) o->destroy(o);
    return left;
}

// The query of objects that answer the base interface only.
int32_t ZAN_STDCALL QueryBase(SplitterObject* self, const ZanGuid* iid, SplitterObject** out) {
    if (out == nullptr) return kBadPointer;
    *out = nullptr;
    if (!SameIid(iid, kIidUnknown)) return kNoInterface;
    // The same object goes out a second time, so it needs a reference of its own.
    AddRef(self);
    *out = self;
    return kOk;
}

// Writes *out and returns the result for an object that may be null.
int32_t Hand(SplitterObject* object, SplitterObject** out) {
    *out = object;
    // With Make as the argument, a null object means that memory ran out.
    return object != nullptr ? kOk : kFail;
}

// --- Stereo signalling P and dependent view Q -----------------------------

struct ElementRef : Object {
    ElementRef(std::shared_ptr<const Analysis> a, size_t p, size_t e) : analysis(std::move(a)), program(p), element(e) {}
    // No range check is needed: ProgramAt and ElementAt checked the indexes when the first
    // references were made, and the analysis does not change afterwards.
    const Element& Get() const { return analysis->programs[program].elements[element]; }
    std::shared_ptr<const Analysis> analysis;
    size_t program;
    size_t element;
};

int32_t ZAN_STDCALL StereoPid(SplitterObject* self, uint32_t* pid) {
    if (pid == nullptr) return kBadPointer;
    *pid = Self<ElementRef>(self)->Get().pid;
    return kOk;
}

int32_t ZAN_STDCALL StereoStreamType(SplitterObject* self, uint32_t* type) {
    if (type == nullptr) return kBadPointer;
    *type = Self<ElementRef>(self)->Get().streamType;
    return kOk;
}

int32_t ZAN_STDCALL StereoProgramNumber(SplitterObject* self, uint32_t* number) {
    if (number == nullptr) return kBadPointer;
    const ElementRef* e = Self<ElementRef>(self);
    *number = e->analysis->programs[e->program].number;
    return kOk;
}

// The result is the answer itself and not a status, so 0 means no signalling here.
int32_t ZAN_STDCALL StereoHasSignalling(SplitterObject* self) { return Self<ElementRef>(self)->Get().stereo.found ? 1 : 0; }

int32_t ZAN_STDCALL StereoArrangement(SplitterObject* self, uint32_t* arrangement) {
    if (arrangement == nullptr) return kBadPointer;
    *arrangement = Self<ElementRef>(self)->Get().stereo.arrangement;
    return kOk;
}

int32_t ZAN_STDCALL StereoValue(SplitterObject* self, uint32_t* value) {
    if (value == nullptr) return kBadPointer;
    *value = Self<ElementRef>(self)->Get().stereo.value;
    return kOk;
}

// The order of the entries is the interface: callers find an operation by its slot, so none may be
// moved.
const SplitterStereoTable kStereoTable = {&QueryBase,          &AddRef,          &Release,
                                          &StereoPid,          &StereoStreamType, &StereoProgramNumber,
                                          &StereoHasSignalling, &StereoArrangement, &StereoValue};

// P, Q and X are all ElementRef objects with the PID in slot 3, so StereoPid serves the three of
// them.
const SplitterDependentViewTable kDependentViewTable = {&QueryBase, &AddRef, &Release, &StereoPid};

// --- Element X -----------------------------------------------------------

int32_t ZAN_STDCALL ElementQuery(SplitterObject* self, const ZanGuid* iid, SplitterObject** out) {
    if (out == nullptr) return kBadPointer;
    *out = nullptr;
    const ElementRef* e = Self<ElementRef>(self);
    if (SameIid(iid, kSplitterIidStereo)) {
        // An object has one table, so another interface means a new object for the same element. P
        // answers the base interface only, so a caller that still needs X must keep its reference
        // to it.
        return Hand(Make<ElementRef>(&kStereoTable, e->analysis, e->program, e->element), out);
    }
    if (SameIid(iid, kSplitterIidDependentView)) {
        // Refused before anything is allocated; *out is already null.
        if (!e->Get().dependentView) return kNoInterface;
        return Hand(Make<ElementRef>(&kDependentViewTable, e->analysis, e->program, e->element), out);
    }
    return QueryBase(self, iid, out);
}

const SplitterElementTable kElementTable = {&ElementQuery, &AddRef, &Release, &StereoPid};

// --- Element list L and program video D ----------------------------------

struct ProgramRef : Object {
    // Serves as program E, its video D and the element list L: the data is the same and only the
    // table passed to Make differs.
    ProgramRef(std::shared_ptr<const Analysis> a, size_t p) : analysis(std::move(a)), program(p) {}
    const ProgramElements& Get() const { return analysis->programs[program]; }
    std::shared_ptr<const Analysis> analysis;
    size_t program;
};

int32_t ZAN_STDCALL ElementCount(SplitterObject* self) {
    return static_cast<int32_t>(Self<ProgramRef>(self)->Get().elements.size());
}

int32_t ZAN_STDCALL ElementAt(SplitterObject* self, uint32_t index, SplitterObject** out) {
    if (out == nullptr) return kBadPointer;
    *out = nullptr;
    const ProgramRef* p = Self<ProgramRef>(self);
    // With two elements, indexes 0 and 1 pass and 2 fails.
    if (index >= p->Get().elements.size()) return kFail;
    return Hand(Make<ElementRef>(&kElementTable, p->analysis, p->program, index), out);
}

const SplitterListTable kElementListTable = {&QueryBase, &AddRef, &Release, &ElementCount, &ElementAt};

int32_t ZAN_STDCALL ProgramVideoElements(SplitterObject* self, SplitterObject** out) {
    if (out == nullptr) return kBadPointer;
    const ProgramRef* p = Self<ProgramRef>(self);
    // Hand writes *out on success and failure alike, so it needs no clearing first.
    return Hand(Make<ProgramRef>(&kElementListTable, p->analysis, p->program), out);
}

const SplitterProgramVideoTable kProgramVideoTable = {&QueryBase, &AddRef, &Release, &ElementCount,
                                                      &ProgramVideoElements};

// --- Program E and program set C -----------------------------------------

int32_t ZAN_STDCALL ProgramQuery(SplitterObject* self, const ZanGuid* iid, SplitterObject** out) {
    if (out == nullptr) return kBadPointer;
    *out = nullptr;
    if (!SameIid(iid, kSplitterIidProgramVideo)) return QueryBase(self, iid, out);
    const ProgramRef* p = Self<ProgramRef>(self);
    return Hand(Make<ProgramRef>(&kProgramVideoTable, p->analysis, p->program), out);
}

int32_t ZAN_STDCALL ProgramNumber(SplitterObject* self, uint32_t* number) {
    if (number == nullptr) return kBadPointer;
    *number = Self<ProgramRef>(self)->Get().number;
    return kOk;
}

const SplitterProgramTable kProgramTable = {&ProgramQuery, &AddRef, &Release, &ProgramNumber};

struct AnalysisRef : Object {
    // Stands behind both the splitter B and the program set C, again told apart by their tables.
    explicit AnalysisRef(std::shared_ptr<const Analysis> a) : analysis(std::move(a)) {}
    std::shared_ptr<const Analysis> analysis;
};

int32_t ZAN_STDCALL ProgramCount(SplitterObject* self) {
    return static_cast<int32_t>(Self<AnalysisRef>(self)->analysis->programs.size());
}

int32_t ZAN_STDCALL ProgramAt(SplitterObject* self, uint32_t index, SplitterObject** out) {
    if (out == nullptr) return kBadPointer;
    *out = nullptr;
    const AnalysisRef* a = Self<AnalysisRef>(self);
    if (index >= a->analysis->programs.size()) return kFail;
    return Hand(Make<ProgramRef>(&kProgramTable, a->analysis, index), out);
}

const SplitterListTable kProgramSetTable = {&QueryBase, &AddRef, &Release, &ProgramCount, &ProgramAt};

// --- Splitter B ------------------------------------------------------------

int32_t ZAN_STDCALL SplitterPacketSize(SplitterObject* self, uint32_t* size) {
    if (size == nullptr) return kBadPointer;
    *size = Self<AnalysisRef>(self)->analysis->packetSize;
    return kOk;
}

int32_t ZAN_STDCALL SplitterPrograms(SplitterObject* self, SplitterObject** out) {
    if (out == nullptr) return kBadPointer;
    // Copies the shared pointer, not the analysis, so the program set outlives the splitter if
    // need be.
    return Hand(Make<AnalysisRef>(&kProgramSetTable, Self<AnalysisRef>(self)->analysis), out);
}

const SplitterSplitterTable kSplitterTable = {&QueryBase, &AddRef, &Release, &SplitterPacketSize,
                                              &SplitterPrograms};

// --- Source A ----------------------------------------------------------------

struct Source : Object {
    // Empty after Make. Whoever makes a source must fill it before handing it out, because
    // SourceSize and FactoryCreateSplitter use it without a check.
    std::unique_ptr<mxpar::EngineInput> input;
};

int32_t ZAN_STDCALL SourceSize(SplitterObject* self, uint64_t* size) {
    if (size == nullptr) return kBadPointer;
    *size = Self<Source>(self)->input->Size();
    return kOk;
}

const SplitterSourceTable kSourceTable = {&QueryBase, &AddRef, &Release, &SourceSize};

// Demuxes the head of the source; null when it is not a transport stream.
std::shared_ptr<const Analysis> Analyse(mxpar::EngineInput& input) {
    const uint64_t size = input.Size();
    // The size is compared in 64 bits before it is narrowed: a 5 GiB source cast first would wrap
    // to 1 GiB.
    const std::vector<uint8_t> head = input.ReadRange(0, size < kHeadBytes ? static_cast<uint32_t>(size) : kHeadBytes);
    size_t first = 0;
    uint32_t packetSize = 0;
    if (!mxpar::FindPacketLayout(head, &first, &packetSize)) return nullptr;
    mxpar::Demuxed demuxed;
    // The head only: the tail holds nothing the splitter reports.
    if (!mxpar::DemuxTransportStream(head, {}, &demuxed)) return nullptr;
    // Filled in here and then shared as const, so objects on several threads can read it without a
    // lock.
    auto analysis = std::make_shared<Analysis>();
    analysis->packetSize = packetSize;
    analysis->programs = CollectElements(demuxed);
    return analysis;
}

// --- Factory -------------------------------------------------------------------

int32_t ZAN_STDCALL FactoryOpenSource(SplitterObject* self, const zan_char* path, SplitterObject** out) {
    if (out == nullptr) return kBadPointer;
    *out = nullptr;
    if (path == nullptr) return kBadPointer;
    // Opened before the object is made, so a path that cannot be opened leaves no source to undo.
    // If Make fails, the unique pointer frees the input.
    std::unique_ptr<mxpar::EngineInput> input = mxpar::OpenFileInput(path);
    if (input == nullptr) return kFail;
    Source* source = Make<Source>(&kSourceTable);
    if (source == nullptr) return kFail;
    source->input = std::move(input);
    return Hand(source, out);
}

int32_t ZAN_STDCALL FactoryOpenReader(SplitterObject* self, const ZanReader* reader, SplitterObject** out) {
    if (out == nullptr) return kBadPointer;
    *out = nullptr;
    if (!ReaderSource::Usable(reader)) return kBadPointer;
    Source* source = Make<Source>(&kSourceTable);
    if (source == nullptr) return kFail;
    // An exception must not leave through this C interface, so running out of memory becomes a
    // result.
    try {
        source->input = std::make_unique<mxpar::HostReaderInput>(*reader);
    } catch (const std::bad_alloc&) {
        // Drops the only reference, which destroys the source and takes it off gLive.
        Release(source);
        return kFail;
    }
    return Hand(source, out);
}

int32_t ZAN_STDCALL FactoryQuery(SplitterObject* self, const ZanGuid* iid, SplitterObject** out) {
    if (out == nullptr) return kBadPointer;
    if (!SameIid(iid, kSplitterIidReaderFactory)) return QueryBase(self, iid, out);
    // One table serves both views of the factory: its first five slots are those of
    // SplitterFactoryTable, and openReader follows them.
    AddRef(self);
    *out = self;
    return kOk;
}

int32_t ZAN_STDCALL FactoryCreateSplitter(SplitterObject* self, SplitterObject* source, SplitterObject** out) {
    if (out == nullptr) return kBadPointer;
    *out = nullptr;
    // The table's address tells a source made here from any other object. The cast below relies on
    // it.
    if (source == nullptr || source->table != &kSourceTable) return kBadPointer;
    std::shared_ptr<const Analysis> analysis;
    try {
        // The only point where stream data is read. The splitter keeps no reference to the source,
        // so the caller may release it afterwards.
        analysis = Analyse(*Self<Source>(source)->input);
    } catch (const std::bad_alloc&) {
        return kFail;
    }
    if (analysis == nullptr) return kFail;
    return Hand(Make<AnalysisRef>(&kSplitterTable, std::move(analysis)), out);
}

// The original factory's table, and slot 5 beyond it.
const SplitterReaderFactoryTable kFactoryTable = {&FactoryQuery, &AddRef, &Release, &FactoryOpenSource,
                                                  &FactoryCreateSplitter, &FactoryOpenReader};

}  // namespace

// A factory has no state of its own, so the plain Object is enough. Null when out of memory.
SplitterObject* CreateFactory() { return Make<Object>(&kFactoryTable); }

SplitterObject* CreateMemorySource(const uint8_t* data, size_t size) {
    // Made with the same table as an opened file, so FactoryCreateSplitter accepts it like any
    // other source.
    Source* source = Make<Source>(&kSourceTable);
    if (source == nullptr) return nullptr;
    source->input = std::make_unique<mxpar::MemoryInput>(data, size);
    return source;
}

// Counts factories and sources too, and returns to 0 once every object has had its last release.
uint32_t LiveObjects() { return gLive.load(std::memory_order_relaxed); }

}  // namespace zan::splitter
