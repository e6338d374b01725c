// Byte source over an owned buffer (a decompressed movie header, test data).
#pragma once

#include <cstddef>
#include <memory>
#include <vector>

#include "io/ByteSource.h"

namespace zan {

class MemorySource final : public ByteSource {
public:
    explicit MemorySource(std::vector<unsigned char> bytes) : bytes_(std::move(bytes)) {}
    MemorySource(const void* data, size_t size);

    uint64_t GetSize() override { return bytes_.size(); }
    uint32_t Read(void* buffer, uint32_t count, uint32_t* got) override;
    // Accepts only targets inside the buffer (0 <= target < size).
    uint32_t Seek(int64_t offset, uint32_t origin) override;
    uint32_t ReadAt(uint64_t offset, void* buffer, uint32_t count, uint32_t* got) override;

private:
    std::vector<unsigned char> bytes_;
    uint64_t position_ = 0;
};

}  // namespace zan
