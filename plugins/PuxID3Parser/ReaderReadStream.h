// A read-only TagLib stream over a host's reader (ZanReader): the library
// hands the component its own source this way, so that the tag is read
// from the bytes the library reads anyway, whether they come from a file
// or from a host's reader. The reader is used only while the stream lives.
#pragma once

#include <cstdint>

#include <taglib/tiostream.h>

#include "io/ReaderSource.h"

class ReaderReadStream final : public TagLib::IOStream {
public:
    // reader must be usable (zan::ReaderSource::Usable).
    explicit ReaderReadStream(const ZanReader& reader);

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
    zan::ReaderSource source_;
    uint64_t size_ = 0;
    uint64_t position_ = 0;
};
