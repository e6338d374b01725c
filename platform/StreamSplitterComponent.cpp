#include "platform/StreamSplitterComponent.h"

#include "platform/ComponentCache.h"

namespace zan::platform {

// Through the component cache: loaded once per process by full path from
// the library's folder (never by bare name) and kept.
CreateSplitterFactoryFn StreamSplitterComponent::Load() {
    if (create_ != nullptr) return create_;
    create_ = ComponentFunction<CreateSplitterFactoryFn>(u"Mx_Engine\\StreamSplitter.dll", "CreateSplitterFactory");
    return create_;
}

void StreamSplitterComponent::Unload() { create_ = nullptr; }

}  // namespace zan::platform
