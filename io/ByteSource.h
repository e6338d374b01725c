// Abstract byte source: the only way parsers reach file contents.
#pragma once

#include <cstdint>
#include <string_view>

namespace zan {

enum SeekOrigin : uint32_t { SeekBegin = 0, SeekCurrent = 1, SeekEnd = 2 };

class ByteSource {
public:
    virtual uint64_t GetSize() = 0;
    // Reads up to count bytes at the current position; nonzero on success.
    virtual uint32_t Read(void* buffer, uint32_t count, uint32_t* got) = 0;
    // Moves the current position; nonzero on success.
    virtual uint32_t Seek(int64_t offset, uint32_t origin) = 0;
    // Reads up to count bytes at offset; nonzero on success, as Read. The
    // sources of io/ leave the current position where it was; this default
    // seeks there and reads, and so moves it.
    virtual uint32_t ReadAt(uint64_t offset, void* buffer, uint32_t count, uint32_t* got) {
        if (offset > static_cast<uint64_t>(INT64_MAX) || Seek(static_cast<int64_t>(offset), SeekBegin) == 0) return 0;
        return Read(buffer, count, got);
    }
    // Tells the source that [offset, offset + size) is about to be read
    // whole (a box, an index): a source for which every read is a round
    // trip asks for it in one piece. Reads nothing; files ignore it.
    virtual void Expect(uint64_t offset, uint64_t size) {}
    // The path of the file behind the source when it is one opened by path
    // (a component of the original contracts can be given it); empty for
    // any other source, such as a host's reader.
    virtual std::u16string_view FilePath() const { return {}; }
    virtual ~ByteSource() = default;
};

}  // namespace zan
