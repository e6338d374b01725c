// Binding of the MPEG stream engine (AuxParse1, else Mxpar): loads it once
// per process from the library's own folder by full path (the component
// cache) and binds its fourteen functions.
#pragma once

#include "platform/ComponentCache.h"
#include "platform/Platform.h"
#include "plugins/AuxParse1/MxparApi.h"

namespace zan::platform {

class MpegEngineComponent {
public:
    MpegEngineComponent() = default;
    ~MpegEngineComponent() { Unload(); }
    MpegEngineComponent(const MpegEngineComponent&) = delete;
    MpegEngineComponent& operator=(const MpegEngineComponent&) = delete;

    // True when an engine file was loaded from the library's folder and
    // offers all fourteen functions. Never looks the file up by bare name:
    // when the library's folder is unknown nothing is loaded.
    bool Load();
    const mxpar::EngineFunctions& Functions() const { return functions_; }

private:
    void Unload();

    ModuleHandle module_ = nullptr;
    mxpar::EngineFunctions functions_;
    ComponentUse use_;  // engine handles keep its code loaded
};

}  // namespace zan::platform
