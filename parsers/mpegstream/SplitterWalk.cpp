/*
 * Walks from one splitter object to the next, each obtained through the function table of the one
 * before, and copies the stereo signalling of the first suitable element into a plain
 * SplitterAnswer. Every reference sits in a Held, so an early return releases whatever was taken
 * so far. The inner scopes in WalkSplitter drop objects as soon as the next link of the chain is
 * in hand.
 */
#include "parsers/mpegstream/SplitterWalk.h"

#include "platform/ComponentCache.h"

namespace zan {
namespace {

// More elements than a transport stream's programs carry; a list that
// claims more is not walked further.
constexpr int32_t kMaxElements = 64;

// Holds one reference and releases it when it goes out of scope.
class Held {
public:
    Held() = default;
    ~Held() { SplitterRelease(object_); }
    // A copy would release the same reference twice.
    Held(const Held&) = delete;
    Held& operator=(const Held&) = delete;

    SplitterObject* get() const { return object_; }
    SplitterObject** out() {
        // Dropping the old reference first lets one holder be passed to several calls in turn, as
        // the loop in FindStereoElement does with stereo.
        Reset();
        return &object_;
    }
    void Reset() {
        SplitterRelease(object_);
        object_ = nullptr;
    }
    explicit operator bool() const { return object_ != nullptr; }

private:
    SplitterObject* object_ = nullptr;
};

template <class Table>
const Table* T(const Held& h) {
    // Callers test that a holder is filled before asking for its table.
    return SplitterTable<Table>(h.get());
}

// The program's element list D -> L, walked for the first element that
// answers the stereo interface and not the dependent-view one.
bool FindStereoElement(const Held& list, Held* stereo) {
    int32_t count = T<SplitterListTable>(list)->count(list.get());
    // A claimed count of 1000 becomes 64; a zero or negative count skips the loop and ends as not
    // found.
    if (count > kMaxElements) count = kMaxElements;
    for (int32_t i = 0; i < count; ++i) {
        Held element, dependent;
        T<SplitterListTable>(list)->item(list.get(), static_cast<uint32_t>(i), element.out());
        if (!element) continue;
        T<SplitterUnknownTable>(element)->query(element.get(), &kSplitterIidStereo, stereo->out());
        T<SplitterUnknownTable>(element)->query(element.get(), &kSplitterIidDependentView, dependent.out());
        if (*stereo && !dependent) return true;
        // Clears a rejected element's reference, so that a false return leaves the caller's holder
        // empty.
        stereo->Reset();
    }
    return false;
}

// Source A over the reader when the factory opens readers, else over the
// file at filePath.
void OpenSource(const Held& factory, const ZanReader* reader, const std::u16string& filePath, Held* source) {
    if (reader != nullptr) {
        Held readers;
        T<SplitterUnknownTable>(factory)->query(factory.get(), &kSplitterIidReaderFactory, readers.out());
        // Once the factory offers the reader interface its outcome is final: if openReader yields
        // nothing, the path is not tried and the caller sees an empty source.
        if (readers) {
            T<SplitterReaderFactoryTable>(readers)->openReader(readers.get(), reader, source->out());
            return;
        }
    }
    if (!filePath.empty()) {
        const std::basic_string<zan_char> terminated(filePath.begin(), filePath.end());
        T<SplitterFactoryTable>(factory)->openSource(factory.get(), terminated.c_str(), source->out());
        return;
    }
    platform::NoteMissingComponent(u"Mx_Engine\\StreamSplitter.dll");
}

}  // namespace

SplitterWalkResult WalkSplitter(CreateSplitterFactoryFn create, const std::u16string& path, bool wantArrangement,
                                SplitterAnswer* answer) {
    return WalkSplitter(create, nullptr, path, wantArrangement, answer);
}

SplitterWalkResult WalkSplitter(CreateSplitterFactoryFn create, const ZanReader* reader, const std::u16string& filePath,
                                bool wantArrangement, SplitterAnswer* answer) {
    if (create == nullptr) return SplitterWalkResult::Failed;
    // Declared outside the scope so they outlive the factory. Being destroyed in reverse order,
    // the splitter is released before the source it reads from.
    Held source, splitter;
    {
        Held factory;
        create(factory.out());
        if (!factory) return SplitterWalkResult::Failed;
        OpenSource(factory, reader, filePath, &source);
        if (!source) return SplitterWalkResult::Failed;
        T<SplitterFactoryTable>(factory)->createSplitter(factory.get(), source.get(), splitter.out());
        if (!splitter) return SplitterWalkResult::Failed;
    }
    Held video;
    {
        Held programs, program;
        T<SplitterSplitterTable>(splitter)->getPrograms(splitter.get(), programs.out());
        // Each step runs only if the one before gave an object, so a break anywhere in the chain
        // shows up as an empty video below.
        if (programs) T<SplitterListTable>(programs)->item(programs.get(), 0, program.out());
        if (program) T<SplitterUnknownTable>(program)->query(program.get(), &kSplitterIidProgramVideo, video.out());
    }
    if (!video) return SplitterWalkResult::Failed;
    Held stereo;
    {
        Held list;
        T<SplitterProgramVideoTable>(video)->getElements(video.get(), list.out());
        if (!list) return SplitterWalkResult::Failed;
        if (!FindStereoElement(list, &stereo)) return SplitterWalkResult::NoElement;
    }
    const SplitterStereoTable* p = T<SplitterStereoTable>(stereo);
    *answer = SplitterAnswer{};
    // The answer is written only from here on; Failed and NoElement leave the caller's struct as
    // it was.
    answer->flag = p->hasSignalling(stereo.get()) != 0 ? 1 : 0;
    uint32_t value = 0;
    // A negative result leaves haveValue false, which keeps "no value" apart from a real value of
    // 0.
    if (p->getValue(stereo.get(), &value) >= 0) {
        answer->haveValue = true;
        answer->value = value;
    }
    if (wantArrangement) {
        uint32_t arrangement = 0;
        p->getArrangement(stereo.get(), &arrangement);
        answer->arrangement = arrangement;
    }
    return SplitterWalkResult::Answered;
}

}  // namespace zan
