// The run-time components of the library (the ID3v2 tag reader, the MPEG
// stream engine, the stream splitter, the import plug-ins, the critical
// sections): each is loaded at most once per process, by full path from
// the library's folder, and kept until the library itself unloads.
//
// Loading a component per parse and freeing it again costs a load each
// time and, with a statically linked runtime inside the component, may
// cost the process a resource per load; a component that stays loaded
// costs nothing after its first use.
//
//     using CreateFn = int (*)(const ZanGuid*, void**);
//     auto create = ComponentFunction<CreateFn>(u"Mx_Engine\\StreamSplitter.dll", "CreateSplitter");
//     if (create == nullptr) return ...;   // component or export missing
//
// Everything here is safe to call from several threads at once; the first
// use of a component loads it once, the others wait for it.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "platform/Platform.h"

namespace zan::platform {

// The module of a component named in Windows form relative to the
// library's folder ("PuxID3Parser.dll", "AddOn_Ingest\\PicIngest.dll"; see
// ComponentPath), loaded on first use. Null when it cannot be loaded; that
// is not remembered, a later call tries again. Never FreeModule the result.
ModuleHandle LoadComponent(std::u16string_view windowsRelativeName);

// An export of a component, loading the component when needed; null when
// the component or the export is missing.
void* ComponentSymbol(std::u16string_view windowsRelativeName, const char* symbol);

template <typename Function>
Function ComponentFunction(std::u16string_view windowsRelativeName, const char* symbol) {
    return reinterpret_cast<Function>(ComponentSymbol(windowsRelativeName, symbol));
}

// Notes a component as missing for the watches of this thread although it
// loaded: it lacks what the file needs of it (a component that predates
// the reader contracts, asked to read through a host's reader).
void NoteMissingComponent(std::u16string_view windowsRelativeName);

// Held by whatever keeps objects that a component made (an information
// object, a tag reader): while one exists, the components stay loaded
// even when the library unloads, as the objects' code lives in them.
class ComponentUse {
public:
    ComponentUse();
    ~ComponentUse();
    ComponentUse(const ComponentUse&) : ComponentUse() {}
    ComponentUse& operator=(const ComponentUse&) { return *this; }
};

// Notes, while it lives, the components that the thread which made it
// asked for and could not load (or that lack an export asked for), so that
// a description can say which component a file needed:
//
//     MissingComponentWatch watch;
//     ... load and parse ...
//     watch.Missing()   // {u"AuxParse1.dll", u"Mxpar.dll"}
//
// Watches of other threads see nothing of this thread's loads. Not to be
// nested on one thread. Making one costs two atomic operations and takes
// no lock; when more threads than kMaxWatches watch at once, the extra
// watches note nothing.
class MissingComponentWatch {
public:
    MissingComponentWatch();
    ~MissingComponentWatch();
    MissingComponentWatch(const MissingComponentWatch&) = delete;
    MissingComponentWatch& operator=(const MissingComponentWatch&) = delete;

    // Names as they were asked for, each once, in the order of asking.
    const std::vector<std::u16string>& Missing() const { return missing_; }

    static constexpr size_t kMaxWatches = 64;

private:
    friend class ComponentCacheAccess;
    size_t slot_ = kMaxWatches;
    std::vector<std::u16string> missing_;
};

// Components loaded from disk since the library was loaded (for tests).
uint32_t ComponentLoadCount();

// Told by the library entry point when the process is ending: the
// components are then left to the system instead of being unloaded.
void LeaveComponentsToProcessExit();

}  // namespace zan::platform
