// A file opened for one call: the FileSource and the SourceHandle on it,
// positioned at offset 0. Destroyed handle first, then the source.
#pragma once

#include <memory>

#include "io/FileSource.h"
#include "io/SourceHandle.h"

namespace zan {

struct OpenedFile {
    FileSource file;
    SourceHandle handle{&file};

    // Null when the path cannot be opened, with the reason in *why when given.
    static std::unique_ptr<OpenedFile> Open(const char16_t* path, platform::OpenError* why = nullptr);
};

inline std::unique_ptr<OpenedFile> OpenedFile::Open(const char16_t* path, platform::OpenError* why) {
    auto opened = std::make_unique<OpenedFile>();
    if (opened->file.Open(path, why) == 0) return nullptr;
    opened->handle.Seek(0, SeekBegin);
    return opened;
}

}  // namespace zan
