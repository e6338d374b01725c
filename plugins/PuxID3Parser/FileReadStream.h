// A read-only TagLib stream over a file of the platform layer, which opens
// media files sharing reading, writing and deletion: a file that another
// program is still writing (a recording, a download) has its tags read as
// far as they are written.
//
// The tag reader reads through any TagLib::IOStream; this one is its source
// for a path. A source that is not a file (bytes a host hands over) is
// another IOStream in its place.
#pragma once

#include <memory>
#include <string>

#include "ReadOnlyStream.h"
#include "platform/Platform.h"

class FileReadStream final : public ReadOnlyStream {
public:
    // Null when the file cannot be opened.
    static std::unique_ptr<FileReadStream> Open(const std::u16string& path);

    TagLib::FileName name() const override;

private:
    FileReadStream(std::unique_ptr<zan::platform::File> file, const std::u16string& path);
    bool ReadAt(uint64_t offset, void* out, uint32_t size, uint32_t* got) override;

    std::unique_ptr<zan::platform::File> file_;
#if defined(_WIN32)
    std::wstring name_;
#else
    std::string name_;
#endif
};
