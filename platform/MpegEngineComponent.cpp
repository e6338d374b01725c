#include "platform/MpegEngineComponent.h"

#include "platform/ComponentCache.h"

namespace zan::platform {
namespace {

template <class Fn>
void Bind(ModuleHandle module, const char* name, Fn* out) {
    *out = reinterpret_cast<Fn>(ModuleSymbol(module, name));
}

bool BindAll(ModuleHandle module, mxpar::EngineFunctions* f) {
    Bind(module, "MXPAR_Create", &f->create);
    Bind(module, "MXPAR_Release", &f->release);
    Bind(module, "MXPAR_GetDuration", &f->getDuration);
    Bind(module, "MXPAR_GetProgramCounts", &f->getProgramCounts);
    Bind(module, "MXPAR_GetStreamCounts", &f->getStreamCounts);
    Bind(module, "MXPAR_GetWidth", &f->getWidth);
    Bind(module, "MXPAR_GetHeight", &f->getHeight);
    Bind(module, "MXPAR_GetFrameRate", &f->getFrameRate);
    Bind(module, "MXPAR_GetVideoBitRate", &f->getVideoBitRate);
    Bind(module, "MXPAR_GetAspectRatio", &f->getAspectRatio);
    Bind(module, "MXPAR_GetVideoMediaType", &f->getVideoMediaType);
    Bind(module, "MXPAR_GetWaveFormat", &f->getWaveFormat);
    Bind(module, "MXPAR_GetAudioBitRate", &f->getAudioBitRate);
    Bind(module, "MXPAR_GetAudioMediaType", &f->getAudioMediaType);
    // Version 2 of the contract; an engine of the first version lacks it.
    Bind(module, "MXPAR_GetStreamFacts", &f->getStreamFacts);
    // Beyond the original contract; an engine without it reads by path only.
    Bind(module, "MXPAR_CreateFromReader", &f->createFromReader);
    return f->Complete();
}

}  // namespace

// Through the component cache: each name is tried once per process by
// full path from the library's folder (nothing is tried when that folder
// is unknown: a bare name would let the system's search pick up a file
// planted in the current folder or on the search path), and kept.
bool MpegEngineComponent::Load() {
    if (module_ != nullptr) return functions_.Complete();
    for (const char16_t* name : {u"AuxParse1.dll", u"Mxpar.dll"}) {
        module_ = LoadComponent(name);
        if (module_ != nullptr) break;
    }
    if (module_ == nullptr) return false;
    if (BindAll(module_, &functions_)) return true;
    Unload();
    return false;
}

void MpegEngineComponent::Unload() {
    functions_ = mxpar::EngineFunctions{};
    module_ = nullptr;
}

}  // namespace zan::platform
