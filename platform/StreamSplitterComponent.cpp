#include "platform/StreamSplitterComponent.h"

namespace zan::platform {

CreateSplitterFactoryFn StreamSplitterComponent::Load() {
    if (module_ != nullptr) return create_;
    const std::u16string path = ComponentPath(u"Mx_Engine\\StreamSplitter.dll");
    if (path.empty()) return nullptr;
    module_ = LoadModule(path);
    if (module_ == nullptr) return nullptr;
    create_ = reinterpret_cast<CreateSplitterFactoryFn>(ModuleSymbol(module_, "CreateSplitterFactory"));
    if (create_ == nullptr) Unload();
    return create_;
}

void StreamSplitterComponent::Unload() {
    create_ = nullptr;
    FreeModule(module_);
    module_ = nullptr;
}

}  // namespace zan::platform
