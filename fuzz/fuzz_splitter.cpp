// The stream splitter over fuzz input held in memory: every object of
// every program and element, including indices one past the counts, and
// the stereo reader over the raw bytes as an H.264 byte stream. Every
// object is released; the live count must be back to zero.
#include <cstdint>
#include <cstdlib>

#include "SplitterObjects.h"
#include "StereoSignalling.h"

namespace {

// Volatile, so the compiler cannot drop the getter results that are added into it.
volatile uint32_t sink;

// Borrows the list; whatever item and the two queries hand out is owned here and released at the
// end.
void WalkElement(SplitterObject* list, uint32_t index) {
    SplitterObject *x = nullptr, *p = nullptr, *q = nullptr;
    SplitterTable<SplitterListTable>(list)->item(list, index, &x);
    if (x == nullptr) return;
    SplitterTable<SplitterUnknownTable>(x)->query(x, &kSplitterIidStereo, &p);
    SplitterTable<SplitterUnknownTable>(x)->query(x, &kSplitterIidDependentView, &q);
    if (p != nullptr) {
        const SplitterStereoTable* t = SplitterTable<SplitterStereoTable>(p);
        uint32_t a = 0, v = 0, pid = 0, type = 0, number = 0;
        t->getArrangement(p, &a);
        t->getValue(p, &v);
        t->getPid(p, &pid);
        t->getStreamType(p, &type);
        t->getProgramNumber(p, &number);
        sink = sink + a + v + pid + type + number + static_cast<uint32_t>(t->hasSignalling(p));
    }
    // An interface that was not granted is still null here, so this relies on SplitterRelease
    // accepting null.
    for (SplitterObject* o : {x, p, q}) SplitterRelease(o);
}

// Goes from program to its video interface to the element list, each step only if the one before
// gave an object. A break in the chain still reaches the release loop.
void WalkProgram(SplitterObject* programs, uint32_t index) {
    SplitterObject *e = nullptr, *d = nullptr, *l = nullptr;
    SplitterTable<SplitterListTable>(programs)->item(programs, index, &e);
    if (e != nullptr) SplitterTable<SplitterUnknownTable>(e)->query(e, &kSplitterIidProgramVideo, &d);
    if (d != nullptr) SplitterTable<SplitterProgramVideoTable>(d)->getElements(d, &l);
    if (l != nullptr) {
        const int32_t n = SplitterTable<SplitterListTable>(l)->count(l);
        // The bound is inclusive: with n = 2 it asks for 0, 1 and 2, and the last must yield no
        // object. An empty list is still asked for index 0.
        for (int32_t i = 0; i <= n; ++i) WalkElement(l, static_cast<uint32_t>(i));
    }
    for (SplitterObject* o : {l, d, e}) SplitterRelease(o);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    // Needs no splitter, so the H.264 reader sees every input even when the bytes hold no program.
    const zan::splitter::StereoSignalling s = zan::splitter::ReadH264Stereo({data, size});
    sink = sink + s.arrangement + s.value;

    SplitterObject* factory = zan::splitter::CreateFactory();
    SplitterObject* source = zan::splitter::CreateMemorySource(data, size);
    SplitterObject *b = nullptr, *c = nullptr;
    SplitterTable<SplitterFactoryTable>(factory)->createSplitter(factory, source, &b);
    if (b != nullptr) SplitterTable<SplitterSplitterTable>(b)->getPrograms(b, &c);
    if (c != nullptr) {
        const int32_t n = SplitterTable<SplitterListTable>(c)->count(c);
        for (int32_t i = 0; i <= n; ++i) WalkProgram(c, static_cast<uint32_t>(i));
    }
    // Released in reverse order of creation. All of them must go before the count below, or a live
    // object would be taken for a leak.
    for (SplitterObject* o : {c, b, source, factory}) SplitterRelease(o);
    // Aborting turns a leaked reference into a crash that the fuzzer reports with its input.
    if (zan::splitter::LiveObjects() != 0) std::abort();
    return 0;
}
