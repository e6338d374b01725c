// A read-only TagLib stream over a host's reader (ZanReader): the library
// hands the component its own source this way, so that the tag is read
// from the bytes the library reads anyway, whether they come from a file
// or from a host's reader. The reader is used only while the stream lives.
#pragma once

#include <cstdint>

#include "ReadOnlyStream.h"
#include "io/ReaderSource.h"

class ReaderReadStream final : public ReadOnlyStream {
public:
    // reader must be usable (zan::ReaderSource::Usable).
    explicit ReaderReadStream(const ZanReader& reader);

    TagLib::FileName name() const override;

private:
    bool ReadAt(uint64_t offset, void* out, uint32_t size, uint32_t* got) override;

    zan::ReaderSource source_;
};
