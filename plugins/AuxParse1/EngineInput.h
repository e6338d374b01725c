// What the engine reads from: a size and positioned reads. The engine
// makes a handful of large reads (the head and the tail of the file) and
// never more than a few MiB in all; the counters let tests and the bench
// show it.
//
// The engine itself sees only this interface: a file opened by path is one
// input (OpenFileInput), bytes in memory another, a reader that the caller
// supplies (ReaderInput: a size and a read callback) a third, and a host's
// reader of the library's contract (HostReaderInput, MXPAR_CreateFromReader)
// a fourth.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

#include "zanMediaInfo.h"

namespace zan {
class ReaderSource;
}

namespace zan::mxpar {

class EngineInput {
public:
    virtual ~EngineInput() = default;
    virtual uint64_t Size() const = 0;
    // Reads up to count bytes at offset into buffer; returns the number read.
    uint32_t ReadAt(uint64_t offset, uint8_t* buffer, uint32_t count);
    // Reads [offset, offset + count) clamped to the input's end.
    std::vector<uint8_t> ReadRange(uint64_t offset, uint32_t count);

    uint64_t Reads() const { return reads_; }
    uint64_t BytesRead() const { return bytes_; }

protected:
    virtual uint32_t DoReadAt(uint64_t offset, uint8_t* buffer, uint32_t count) = 0;

private:
    uint64_t reads_ = 0;
    uint64_t bytes_ = 0;
};

// Bytes held by the caller (tests, fuzzing).
class MemoryInput final : public EngineInput {
public:
    MemoryInput(const uint8_t* data, size_t size) : data_(data), size_(size) {}
    uint64_t Size() const override { return size_; }

protected:
    uint32_t DoReadAt(uint64_t offset, uint8_t* buffer, uint32_t count) override;

private:
    const uint8_t* data_;
    size_t size_;
};

// A reader the caller supplies, in C terms: the size of what it reads and
// a function that reads up to count bytes at offset into buffer and
// returns how many it read (0 at the end or on an error). The context is
// handed back to it unchanged.
struct EngineReader {
    void* context = nullptr;
    uint64_t size = 0;
    uint32_t (*readAt)(void* context, uint64_t offset, uint8_t* buffer, uint32_t count) = nullptr;
};

class ReaderInput final : public EngineInput {
public:
    explicit ReaderInput(const EngineReader& reader) : reader_(reader) {}
    uint64_t Size() const override { return reader_.readAt != nullptr ? reader_.size : 0; }

protected:
    uint32_t DoReadAt(uint64_t offset, uint8_t* buffer, uint32_t count) override;

private:
    EngineReader reader_;
};

// A host's reader in the library's terms (ZanReader, see zanMediaInfo.h),
// its answers checked as the library checks them (io/ReaderSource.h). The
// reader must be usable (ReaderSource::Usable) and outlive the input.
class HostReaderInput final : public EngineInput {
public:
    explicit HostReaderInput(const ZanReader& reader);
    uint64_t Size() const override;

protected:
    uint32_t DoReadAt(uint64_t offset, uint8_t* buffer, uint32_t count) override;

private:
    std::unique_ptr<ReaderSource> source_;
};

// A file opened as the library opens media files (platform::File): read
// only, on Windows with reading, writing and deleting shared, and only a
// regular file. Null when it cannot be opened.
std::unique_ptr<EngineInput> OpenFileInput(const zan_char* path);

}  // namespace zan::mxpar
