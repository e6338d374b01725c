/*
 * Joins TagLib's stream calls to a host's reader: the base class keeps position and bounds, and
 * each block read ends in source_.ReadAt.
 */
#include "ReaderReadStream.h"

ReaderReadStream::ReaderReadStream(const ZanReader& reader)
    : ReadOnlyStream(reader.size), source_(reader, zan::ReaderSource::Plan::Direct) {}

#if defined(_WIN32)
TagLib::FileName ReaderReadStream::name() const { return L""; }
#else
TagLib::FileName ReaderReadStream::name() const { return ""; }
#endif

bool ReaderReadStream::ReadAt(uint64_t offset, void* out, uint32_t size, uint32_t* got) {
    return source_.ReadAt(offset, out, size, got) != 0;
}
