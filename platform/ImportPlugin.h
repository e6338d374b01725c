// Binding of the import plug-ins in the folder AddOn_Ingest beside the
// library (StereoIngest, PicIngest, PicIngest2, SlideIngest): loads one,
// opens files as clips through its export zanImport_CreateClip. The
// plug-ins stay loaded once loaded (the component cache).
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "platform/ComponentCache.h"
#include "platform/Platform.h"

struct ImportClip;
struct ZanReader;

namespace zan::platform {

// Loads AddOn_Ingest\<fileName> from the library's folder, by full path
// only; null when the folder is unknown or the file does not load.
ModuleHandle LoadImportPlugin(std::u16string_view fileName);

class ImportPlugin {
public:
    ImportPlugin() = default;
    ~ImportPlugin();
    ImportPlugin(const ImportPlugin&) = delete;
    ImportPlugin& operator=(const ImportPlugin&) = delete;

    // Loads the plug-in unless one is loaded already; true when one is.
    bool Load(std::u16string_view fileName);
    bool IsLoaded() const { return module_ != nullptr; }

    // Opens path as a clip of the media type. The plug-in's status, or
    // 0x80004005 when there is no plug-in or export, and also when the
    // plug-in reports success without handing out a clip. *clip is null
    // unless the result is a success.
    uint32_t CreateClip(std::u16string_view path, uint32_t mediaType, ImportClip** clip);
    // Opens the source behind reader as a clip through the plug-in's reader
    // export; a plug-in that predates it opens the file at filePath instead
    // (when not empty). Without either the plug-in is noted as missing for
    // what the file needs, and the result is 0x80004005. Otherwise as
    // CreateClip.
    uint32_t OpenClip(const ZanReader* reader, std::u16string_view filePath, uint32_t mediaType, ImportClip** clip);

private:
    ModuleHandle module_ = nullptr;
    std::u16string name_;  // "AddOn_Ingest\\PicIngest.dll"
    ComponentUse use_;  // clips made by the plug-in keep its code loaded
};

}  // namespace zan::platform
