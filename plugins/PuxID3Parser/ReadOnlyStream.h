// The part of a read-only TagLib stream that does not depend on where the
// bytes come from: position, length and bounded block reads; writes do
// nothing. A derived stream says how to read bytes at an offset.
#pragma once

#include <cstdint>

#include <taglib/tiostream.h>

class ReadOnlyStream : public TagLib::IOStream {
public:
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

protected:
    explicit ReadOnlyStream(uint64_t size) : size_(size) {}

    // Reads up to `size` bytes at `offset` into `out`; the bytes read in *got.
    // False when the read fails.
    virtual bool ReadAt(uint64_t offset, void* out, uint32_t size, uint32_t* got) = 0;

private:
    uint64_t size_ = 0;
    uint64_t position_ = 0;
};
