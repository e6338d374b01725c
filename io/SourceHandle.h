// The handle through which parsers read: wraps a ByteSource (not owned)
// and keeps the current offset in `position`, which parsers read directly.
#pragma once

#include <cstdint>

#include "io/ByteSource.h"
#include "io/Guid.h"

namespace zan {

class SourceHandle final : public ByteSource {
public:
    explicit SourceHandle(ByteSource* source) : source_(source) {}

    uint64_t GetSize() override { return source_->GetSize(); }
    uint32_t Read(void* buffer, uint32_t count, uint32_t* got) override;
    uint32_t Seek(int64_t offset, uint32_t origin) override;
    // Forwarded: position stays as it is.
    uint32_t ReadAt(uint64_t offset, void* buffer, uint32_t count, uint32_t* got) override {
        return source_->ReadAt(offset, buffer, count, got);
    }
    void Expect(uint64_t offset, uint64_t size) override { source_->Expect(offset, size); }
    std::u16string_view FilePath() const override { return source_->FilePath(); }

    // Typed reads that succeed only when every byte asked for was read.
    uint32_t ReadU8(uint8_t* out);
    uint32_t ReadU16(uint16_t* out);  // little-endian
    uint32_t ReadU32(uint32_t* out);  // little-endian
    uint32_t ReadU64(uint64_t* out);  // two ReadU32, low half first
    uint32_t ReadGuid(Guid* out);     // ASF byte order; stops at the first failed step
    uint32_t Skip(int64_t delta) { return Seek(delta, SeekCurrent); }

    // Reads exactly count bytes; false (position advanced by what was read)
    // when fewer were available.
    bool ReadExact(void* buffer, uint32_t count);

    // Bytes between position and the end of the source (0 when past it).
    uint64_t Remaining() { const uint64_t size = GetSize(); return position < size ? size - position : 0; }

    uint64_t position = 0;

private:
    ByteSource* source_;
};

}  // namespace zan
