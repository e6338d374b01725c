// Abstract byte source: the only way parsers reach file contents.
#pragma once

#include <cstdint>

namespace zan {

enum SeekOrigin : uint32_t { SeekBegin = 0, SeekCurrent = 1, SeekEnd = 2 };

class ByteSource {
public:
    virtual uint64_t GetSize() = 0;
    // Reads up to count bytes at the current position; nonzero on success.
    virtual uint32_t Read(void* buffer, uint32_t count, uint32_t* got) = 0;
    // Moves the current position; nonzero on success.
    virtual uint32_t Seek(int64_t offset, uint32_t origin) = 0;
    virtual ~ByteSource() = default;
};

}  // namespace zan
