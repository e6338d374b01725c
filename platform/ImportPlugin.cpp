#include "platform/ImportPlugin.h"

#include <string>

#include "plugins/Ingest/ImportClip.h"

namespace zan::platform {

ModuleHandle LoadImportPlugin(std::u16string_view fileName) {
    // ComponentPath is empty when the library's own file name cannot be
    // read whole; the plug-in is then not loaded at all, never by bare name.
    const std::u16string path = ComponentPath(u"AddOn_Ingest\\" + std::u16string(fileName));
    return path.empty() ? nullptr : LoadModule(path);
}

ImportPlugin::~ImportPlugin() {
    FreeModule(module_);
    module_ = nullptr;
}

bool ImportPlugin::Load(std::u16string_view fileName) {
    if (module_ == nullptr) module_ = LoadImportPlugin(fileName);
    return module_ != nullptr;
}

uint32_t ImportPlugin::CreateClip(std::u16string_view path, uint32_t mediaType, ImportClip** clip) {
    *clip = nullptr;
    const auto create = reinterpret_cast<ZanImportCreateClipFn>(ModuleSymbol(module_, "zanImport_CreateClip"));
    if (create == nullptr) return ZAN_E_FAIL;
    const std::basic_string<zan_char> terminated(path.begin(), path.end());
    void* object = nullptr;
    const uint32_t status = create(terminated.c_str(), &ZAN_IID_ImportClip, &object, mediaType);
    if (static_cast<int32_t>(status) < 0) {
        // A plug-in that fails yet hands out an object still owns it by
        // contract; it is not touched.
        return status;
    }
    if (object == nullptr) return ZAN_E_FAIL;
    *clip = static_cast<ImportClip*>(object);
    return status;
}

}  // namespace zan::platform
