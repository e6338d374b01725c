#include "EngineInput.h"

#include <algorithm>
#include <cstring>
#include <string>

#include "platform/Platform.h"

namespace zan::mxpar {

uint32_t EngineInput::ReadAt(uint64_t offset, uint8_t* buffer, uint32_t count) {
    if (count == 0 || offset >= Size()) return 0;
    ++reads_;
    const uint32_t got = DoReadAt(offset, buffer, count);
    bytes_ += got;
    return got;
}

std::vector<uint8_t> EngineInput::ReadRange(uint64_t offset, uint32_t count) {
    const uint64_t size = Size();
    if (offset >= size) return {};
    const uint32_t n = static_cast<uint32_t>(std::min<uint64_t>(count, size - offset));
    std::vector<uint8_t> bytes(n);
    uint32_t done = 0;
    while (done < n) {
        const uint32_t got = ReadAt(offset + done, bytes.data() + done, n - done);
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

namespace {

// Files are opened through the platform layer, as the library opens them:
// read-only, sharing reading, writing and deletion on Windows, so that a
// recording still being written is read as far as it goes.
class FileInput final : public EngineInput {
public:
    explicit FileInput(std::unique_ptr<platform::File> file) : file_(std::move(file)), size_(file_->Size()) {}
    uint64_t Size() const override { return size_; }

protected:
    uint32_t DoReadAt(uint64_t offset, uint8_t* buffer, uint32_t count) override {
        uint32_t got = 0;
        if (!file_->ReadAt(offset, buffer, count, &got)) return 0;
        return got;
    }

private:
    std::unique_ptr<platform::File> file_;
    uint64_t size_;
};

}  // namespace

std::unique_ptr<EngineInput> OpenFileInput(const zan_char* path) {
    if (path == nullptr || path[0] == 0) return nullptr;
    size_t n = 0;
    while (path[n] != 0) ++n;
    auto file = platform::File::Open(std::u16string_view(reinterpret_cast<const char16_t*>(path), n));
    if (!file) return nullptr;
    return std::make_unique<FileInput>(std::move(file));
}

}  // namespace zan::mxpar
