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

#include <taglib/tiostream.h>

#include "platform/Platform.h"

class FileReadStream final : public TagLib::IOStream {
public:
    // Null when the file cannot be opened.
    static std::unique_ptr<FileReadStream> Open(const std::u16string& path);

    TagLib::FileName name() const override;
    TagLib::ByteVector readBlock(unsigned long length) override;
    void writeBlock(const TagLib::ByteVector&) override {}
    void insert(const TagLib::ByteVector&, unsigned long, unsigned long) override {}
    void removeBlock(unsigned long, unsigned long) override {}
    bool readOnly() const override { return true; }
    bool isOpen() const override { return true; }
    void seek(long offset, Position p) override;
    long tell() const override;
    long length() override;
    void truncate(long) override {}

private:
    FileReadStream(std::unique_ptr<zan::platform::File> file, const std::u16string& path);

    std::unique_ptr<zan::platform::File> file_;
    uint64_t size_ = 0;
    uint64_t position_ = 0;
#if defined(_WIN32)
    std::wstring name_;
#else
    std::string name_;
#endif
};
