// Binding of the stream splitter (Mx_Engine\StreamSplitter): loads it from
// the library's own folder by full path and binds CreateSplitterFactory;
// unloads it when the binding goes away. Loading and unloading are the two
// small functions below, so that they can move onto a per-process cache.
#pragma once

#include "platform/Platform.h"
#include "plugins/StreamSplitter/SplitterApi.h"

namespace zan::platform {

class StreamSplitterComponent {
public:
    StreamSplitterComponent() = default;
    ~StreamSplitterComponent() { Unload(); }
    StreamSplitterComponent(const StreamSplitterComponent&) = delete;
    StreamSplitterComponent& operator=(const StreamSplitterComponent&) = delete;

    // The factory export, or null when the component is missing beside the
    // library (never looked up by bare name) or lacks the export.
    CreateSplitterFactoryFn Load();

private:
    void Unload();

    ModuleHandle module_ = nullptr;
    CreateSplitterFactoryFn create_ = nullptr;
};

}  // namespace zan::platform
