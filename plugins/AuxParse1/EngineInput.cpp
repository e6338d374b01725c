/*
 * Gives the engine one way to read bytes at a position, whatever holds them. ReadAt does the
 * bounds check and the counting, then hands the request to the DoReadAt of the input in use.
 * ReadRange is built on ReadAt, so a range that arrives in several pieces counts as several reads.
 * A failed read shows only as 0 bytes or a shorter vector, not as an error code.
 */
#include "EngineInput.h"

#include <algorithm>
#include <cstring>
#include <string_view>

#include "io/ReaderSource.h"
#include "platform/Platform.h"

namespace zan::mxpar {

uint32_t EngineInput::ReadAt(uint64_t offset, uint8_t* buffer, uint32_t count) {
    // Turned away before the counters move, so reads_ counts only requests that reach the source;
    // one that fails there still counts, with 0 bytes.
    if (count == 0 || offset >= Size()) return 0;
    ++reads_;
    const uint32_t got = DoReadAt(offset, buffer, count);
    bytes_ += got;
    return got;
}

std::vector<uint8_t> EngineInput::ReadRange(uint64_t offset, uint32_t count) {
    const uint64_t size = Size();
    if (offset >= size) return {};
    // Subtracting from the size avoids a wrap in offset + count: 20 bytes at offset 90 of a
    // 100-byte input become 10.
    const uint32_t n = static_cast<uint32_t>(std::min<uint64_t>(count, size - offset));
    std::vector<uint8_t> bytes(n);
    uint32_t done = 0;
    while (done < n) {
        const uint32_t got = ReadAt(offset + done, bytes.data() + done, n - done);
        // A source may return less than asked, so the loop goes on; 0 means the end or a failure,
        // and without this break it would never finish.
        if (got == 0) break;
        done += got;
    }
    bytes.resize(done);
    return bytes;
}

uint32_t MemoryInput::DoReadAt(uint64_t offset, uint8_t* buffer, uint32_t count) {
    if (offset >= size_) return 0;
    const size_t n = std::min<size_t>(count, size_ - static_cast<size_t>(offset));
    std::memcpy(buffer, data_ + offset, n);
    return static_cast<uint32_t>(n);
}

uint32_t ReaderInput::DoReadAt(uint64_t offset, uint8_t* buffer, uint32_t count) {
    if (reader_.readAt == nullptr) return 0;
    // A reader that claims more than it was asked for is cut to the request.
    return std::min(reader_.readAt(reader_.context, offset, buffer, count), count);
}

HostReaderInput::HostReaderInput(const ZanReader& reader)
    : source_(std::make_unique<ReaderSource>(reader, ReaderSource::Plan::Direct)) {}

uint64_t HostReaderInput::Size() const { return source_->GetSize(); }

uint32_t HostReaderInput::DoReadAt(uint64_t offset, uint8_t* buffer, uint32_t count) {
    uint32_t got = 0;
    return source_->ReadAt(offset, buffer, count, &got) != 0 ? got : 0;
}

namespace {

class FileInput final : public EngineInput {
public:
    // size_ is read through file_, not the moved-from parameter, so file_ must stay declared
    // before size_. The file must not be null, which OpenFileInput checks.
    explicit FileInput(std::unique_ptr<platform::File> file) : file_(std::move(file)), size_(file_->Size()) {}
    uint64_t Size() const override { return size_; }

protected:
    uint32_t DoReadAt(uint64_t offset, uint8_t* buffer, uint32_t count) override {
        uint32_t got = 0;
        return file_->ReadAt(offset, buffer, count, &got) ? got : 0;
    }

private:
    std::unique_ptr<platform::File> file_;
    // Taken once: a file still being written is read as far as it went
    // when it was opened.
    uint64_t size_;
};

}  // namespace

std::unique_ptr<EngineInput> OpenFileInput(const zan_char* path) {
    if (path == nullptr || path[0] == 0) return nullptr;
    const auto* units = reinterpret_cast<const char16_t*>(path);
    std::unique_ptr<platform::File> file = platform::File::Open(std::u16string_view(units));
    if (file == nullptr) return nullptr;
    return std::make_unique<FileInput>(std::move(file));
}

}  // namespace zan::mxpar
