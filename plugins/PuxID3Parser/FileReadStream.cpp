/*
 * Backs ReadOnlyStream with a platform file: Open gives null or a stream that owns the file, and
 * ReadAt forwards to it.
 */
#include "FileReadStream.h"

#include "platform/Text.h"

std::unique_ptr<FileReadStream> FileReadStream::Open(const std::u16string& path) {
    auto file = zan::platform::File::Open(path, zan::platform::File::Mode::ReadShared);
    if (!file) return nullptr;
    return std::unique_ptr<FileReadStream>(new FileReadStream(std::move(file), path));
}

// The base is initialised before file_, so Size() is read before the move empties file.
FileReadStream::FileReadStream(std::unique_ptr<zan::platform::File> file, const std::u16string& path)
    : ReadOnlyStream(file->Size()), file_(std::move(file)) {
#if defined(_WIN32)
    name_.assign(path.begin(), path.end());
#else
    name_ = zan::platform::ToNativePath(path);
#endif
}

// The pointer is into name_, so it must not outlive this stream.
TagLib::FileName FileReadStream::name() const { return name_.c_str(); }

bool FileReadStream::ReadAt(uint64_t offset, void* out, uint32_t size, uint32_t* got) {
    return file_->ReadAt(offset, out, size, got);
}
