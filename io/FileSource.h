// Byte source over a file opened read-only; other programs may go on
// reading, writing or deleting it meanwhile (see platform::File).
//
// Parsers read a few bytes at a time, so the source keeps a read-ahead
// window: small at first after a jump, growing while reads run on
// sequentially, and never past the size the file had at the open (a
// window near the end begins earlier instead). Results are exactly those
// of unbuffered reads.
#pragma once

#include <memory>
#include <string_view>
#include <vector>

#include "io/ByteSource.h"
#include "platform/Platform.h"

namespace zan {

class FileSource final : public ByteSource {
public:
    FileSource() = default;
    ~FileSource() override { Close(); }

    // Nonzero when the file was opened; otherwise *why (when given) tells why.
    uint32_t Open(std::u16string_view path, platform::OpenError* why = nullptr);
    void Close();

    uint64_t GetSize() override;
    // Time of the file's last modification; false when not open or unknown.
    bool ModificationTime(platform::FileTime* out) const { return file_ && file_->ModificationTime(out); }
    uint32_t Read(void* buffer, uint32_t count, uint32_t* got) override;
    uint32_t Seek(int64_t offset, uint32_t origin) override;
    uint32_t ReadAt(uint64_t offset, void* buffer, uint32_t count, uint32_t* got) override;
    std::u16string_view FilePath() const override { return path_; }

    // Number of reads that reached the operating system (for tests and benchmarks).
    uint64_t SystemReads() const { return systemReads_; }
    // Bytes those reads returned.
    uint64_t SystemBytes() const { return systemBytes_; }

    static constexpr uint32_t kMinWindow = 4096;
    static constexpr uint32_t kMaxWindow = 64 * 1024;

private:
    bool Refill(uint64_t at, uint32_t want);

    std::unique_ptr<platform::File> file_;
    std::u16string path_;
    uint64_t size_ = 0;
    uint64_t position_ = 0;
    // Window: file bytes [windowStart_, windowStart_ + window_.size()).
    std::vector<unsigned char> window_;
    uint64_t windowStart_ = 0;
    uint32_t nextWindow_ = kMinWindow;
    uint64_t systemReads_ = 0;
    uint64_t systemBytes_ = 0;
};

}  // namespace zan
