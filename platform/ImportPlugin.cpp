#include "platform/ImportPlugin.h"

#include <string>

#include "platform/ComponentCache.h"
#include "plugins/Ingest/ImportClip.h"

namespace zan::platform {

// Through the component cache: loaded once per process by full path from
// the library's folder (nothing is loaded when that folder cannot be read
// whole, never by bare name), and kept.
ModuleHandle LoadImportPlugin(std::u16string_view fileName) {
    return LoadComponent(u"AddOn_Ingest\\" + std::u16string(fileName));
}

ImportPlugin::~ImportPlugin() { module_ = nullptr; }

bool ImportPlugin::Load(std::u16string_view fileName) {
    if (module_ == nullptr) {
        module_ = LoadImportPlugin(fileName);
        if (module_ != nullptr) name_ = u"AddOn_Ingest\\" + std::u16string(fileName);
    }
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

uint32_t ImportPlugin::OpenClip(const ZanReader* reader, std::u16string_view filePath, uint32_t mediaType,
                                ImportClip** clip) {
    *clip = nullptr;
    const auto fromReader =
        reinterpret_cast<ZanImportCreateClipFromReaderFn>(ModuleSymbol(module_, "zanImport_CreateClipFromReader"));
    if (reader == nullptr || fromReader == nullptr) {
        if (!filePath.empty()) return CreateClip(filePath, mediaType, clip);
        if (module_ != nullptr) NoteMissingComponent(name_);
        return ZAN_E_FAIL;
    }
    void* object = nullptr;
    const uint32_t status = fromReader(reader, &ZAN_IID_ImportClip, &object, mediaType);
    // As CreateClip: a failing plug-in keeps what it handed out.
    if (static_cast<int32_t>(status) < 0) return status;
    if (object == nullptr) return ZAN_E_FAIL;
    *clip = static_cast<ImportClip*>(object);
    return status;
}

}  // namespace zan::platform
