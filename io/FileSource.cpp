#include "io/FileSource.h"

#include <algorithm>
#include <cstring>

namespace zan {

uint32_t FileSource::Open(std::u16string_view path, platform::OpenError* why) {
    Close();
    file_ = platform::File::Open(path, platform::File::Mode::ReadShared, why);
    if (!file_) return 0;
    path_.assign(path);
    // Another program may still be writing the file: the size taken here is
    // the end for the whole parse, so a file that grows meanwhile is read as
    // it was at the open, and one cut shorter just reads less.
    size_ = file_->Size();
    position_ = 0;
    return 1;
}

void FileSource::Close() {
    file_.reset();
    path_.clear();
    window_.clear();
    size_ = 0;
    position_ = 0;
}

uint64_t FileSource::GetSize() { return file_ ? size_ : 0; }

bool FileSource::Refill(uint64_t at, uint32_t want) {
    // Reading on from the window's end, or skipping less than a window past
    // it (frame after frame of an elementary stream), doubles the window; a
    // jump elsewhere starts small again.
    const uint64_t windowEnd = windowStart_ + window_.size();
    const bool sequential = !window_.empty() && at >= windowEnd && at - windowEnd < nextWindow_;
    nextWindow_ = sequential ? std::min(nextWindow_ * 2, kMaxWindow) : kMinWindow;
    uint64_t size = std::max(want, nextWindow_);
    uint64_t start = at;
    if (at + size > size_) {
        // A window that would run past the end of the file ends there and
        // begins earlier instead: the bytes just before at come with it (a
        // directory or index at the end of a file is read backwards and
        // forwards), and no read asks for bytes the file does not have.
        start = size_ > size ? size_ - size : 0;
        size = size_ - start;
    }
    window_.resize(static_cast<size_t>(size));
    uint32_t got = 0;
    ++systemReads_;
    const bool ok = file_->ReadAt(start, window_.data(), static_cast<uint32_t>(size), &got);
    window_.resize(got);
    systemBytes_ += got;
    windowStart_ = start;
    return ok && start + got > at;
}

uint32_t FileSource::Read(void* buffer, uint32_t count, uint32_t* got) {
    if (!file_ || count == 0) return 0;
    auto* out = static_cast<unsigned char*>(buffer);
    uint32_t total = 0;
    while (total < count && position_ < size_) {
        const uint64_t windowEnd = windowStart_ + window_.size();
        if (position_ >= windowStart_ && position_ < windowEnd) {
            const uint32_t n = static_cast<uint32_t>(std::min<uint64_t>(count - total, windowEnd - position_));
            std::memcpy(out + total, window_.data() + (position_ - windowStart_), n);
            total += n;
            position_ += n;
            continue;
        }
        const uint32_t missing = static_cast<uint32_t>(std::min<uint64_t>(count - total, size_ - position_));
        if (missing >= kMaxWindow) {
            // Large reads go straight to the caller's buffer.
            uint32_t n = 0;
            ++systemReads_;
            const bool ok = file_->ReadAt(position_, out + total, missing, &n);
            total += n;
            position_ += n;
            systemBytes_ += n;
            if (!ok || n == 0) break;
            continue;
        }
        if (!Refill(position_, missing)) break;
    }
    if (total == 0) return 0;
    *got = total;
    return 1;
}

uint32_t FileSource::ReadAt(uint64_t offset, void* buffer, uint32_t count, uint32_t* got) {
    const uint64_t saved = position_;
    position_ = offset;
    const uint32_t ok = Read(buffer, count, got);
    position_ = saved;
    return ok;
}

uint32_t FileSource::Seek(int64_t offset, uint32_t origin) {
    if (!file_) return 0;
    int64_t base;
    switch (origin) {
        case SeekBegin: base = 0; break;
        case SeekCurrent: base = static_cast<int64_t>(position_); break;
        case SeekEnd: base = static_cast<int64_t>(size_); break;
        default: return 0;
    }
    // Overflow-safe: a target before the start fails, past the end is allowed
    // (as with the platform's file pointer), reads there return nothing.
    // base is never negative, so base + offset cannot overflow for a
    // negative offset (negating INT64_MIN would).
    if (offset < 0 && base + offset < 0) return 0;
    if (offset > 0 && base > INT64_MAX - offset) return 0;
    position_ = static_cast<uint64_t>(base + offset);
    return 1;
}

}  // namespace zan
