// Binding of the stream splitter (Mx_Engine\StreamSplitter): loads it once
// per process from the library's own folder by full path (the component
// cache) and binds CreateSplitterFactory.
#pragma once

#include "platform/ComponentCache.h"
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

    CreateSplitterFactoryFn create_ = nullptr;
    ComponentUse use_;  // objects made by the splitter keep its code loaded
};

}  // namespace zan::platform
