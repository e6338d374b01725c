// Readers as hosts hand them to the reader exports (ZanReader, public
// header only): bytes in memory behind the read callback, every call
// recorded, and the ways a failing or hostile host answers.
//
//     zantest::MemoryReader r(bytes, u"clip.mp4");
//     zan_DescribeJsonFromReader(r.Get(), ...);
//     EXPECT_EQ(r.calls.size(), 1u);       // one round trip
//     EXPECT_TRUE(r.NoByteAskedTwice());
#pragma once

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

#include "zanMediaInfo.h"

namespace zantest {

class MemoryReader {
public:
    // How the reader answers.
    enum class Answer {
        Honest,     // what was asked, fewer at the end
        Trickle,    // at most `step` bytes per call
        FailFrom,   // -1 for any read that reaches `at` or beyond
        Overlong,   // one more than asked, once a read reaches `at`
        EndsAt,     // nothing from `at` on, whatever the size says
    };

    MemoryReader(std::vector<uint8_t> bytes, std::u16string name = u"")
        : bytes_(std::move(bytes)), name_(std::move(name)) {
        reader_.structSize = sizeof(ZanReader);
        reader_.context = this;
        reader_.size = bytes_.size();
        reader_.readAt = &MemoryReader::ReadAt;
        reader_.name = name_.empty() ? nullptr : reinterpret_cast<const zan_char*>(name_.c_str());
        reader_.modified = ZAN_READER_NO_TIME;
    }
    MemoryReader(const MemoryReader&) = delete;
    MemoryReader& operator=(const MemoryReader&) = delete;

    const ZanReader* Get() const { return &reader_; }
    ZanReader& Mutable() { return reader_; }
    void Answering(Answer answer, uint64_t at = 0, uint32_t step = 1) {
        answer_ = answer;
        at_ = at;
        step_ = step;
    }

    struct Call {
        uint64_t offset;
        uint32_t count;
        int32_t result;
    };
    std::vector<Call> calls;

    uint64_t BytesAnswered() const {
        uint64_t n = 0;
        for (const Call& c : calls) n += c.result > 0 ? static_cast<uint64_t>(c.result) : 0;
        return n;
    }
    // No byte was asked for by two calls.
    bool NoByteAskedTwice() const {
        std::vector<std::pair<uint64_t, uint64_t>> asked;
        for (const Call& c : calls) {
            if (c.result > 0) asked.emplace_back(c.offset, c.offset + static_cast<uint64_t>(c.result));
        }
        std::sort(asked.begin(), asked.end());
        for (size_t i = 1; i < asked.size(); ++i) {
            if (asked[i].first < asked[i - 1].second) return false;
        }
        return true;
    }

private:
    static int32_t ZAN_STDCALL ReadAt(void* context, uint64_t offset, void* buffer, uint32_t count) {
        auto* self = static_cast<MemoryReader*>(context);
        const int32_t result = self->Respond(offset, static_cast<uint8_t*>(buffer), count);
        self->calls.push_back(Call{offset, count, result});
        return result;
    }

    int32_t Respond(uint64_t offset, uint8_t* buffer, uint32_t count) {
        const uint64_t size = bytes_.size();
        uint64_t end = offset >= size ? offset : offset + std::min<uint64_t>(count, size - offset);
        switch (answer_) {
            case Answer::Honest: break;
            case Answer::Trickle: end = std::min<uint64_t>(end, offset + step_); break;
            case Answer::FailFrom:
                if (end > at_ || offset >= at_) return -1;
                break;
            case Answer::Overlong:
                if (end > at_ || offset >= at_) {
                    std::memcpy(buffer, bytes_.data() + offset, static_cast<size_t>(end - offset));
                    return static_cast<int32_t>(count) + 1;
                }
                break;
            case Answer::EndsAt: end = std::min(end, std::max(offset, at_)); break;
        }
        if (end <= offset) return 0;
        std::memcpy(buffer, bytes_.data() + offset, static_cast<size_t>(end - offset));
        return static_cast<int32_t>(end - offset);
    }

    std::vector<uint8_t> bytes_;
    std::u16string name_;
    ZanReader reader_{};
    Answer answer_ = Answer::Honest;
    uint64_t at_ = 0;
    uint32_t step_ = 1;
};

// A large source of which only a few pieces hold bytes (the rest reads as
// zeros), made up as it is read: a 4 GiB file with its header at the head
// and its index at the end, without 4 GiB of memory.
class SparseReader {
public:
    SparseReader(uint64_t size, std::u16string name) : size_(size), name_(std::move(name)) {
        reader_.structSize = sizeof(ZanReader);
        reader_.context = this;
        reader_.size = size_;
        reader_.readAt = &SparseReader::ReadAt;
        reader_.name = name_.empty() ? nullptr : reinterpret_cast<const zan_char*>(name_.c_str());
        reader_.modified = ZAN_READER_NO_TIME;
    }
    SparseReader(const SparseReader&) = delete;
    SparseReader& operator=(const SparseReader&) = delete;

    // Bytes at offset (pieces must not overlap).
    void Put(uint64_t offset, std::vector<uint8_t> bytes) { pieces_.emplace_back(offset, std::move(bytes)); }
    const ZanReader* Get() const { return &reader_; }
    ZanReader& Mutable() { return reader_; }

    uint64_t calls = 0;
    uint64_t answered = 0;

private:
    static int32_t ZAN_STDCALL ReadAt(void* context, uint64_t offset, void* buffer, uint32_t count) {
        auto* self = static_cast<SparseReader*>(context);
        ++self->calls;
        if (offset >= self->size_) return 0;
        const uint64_t n = std::min<uint64_t>(count, self->size_ - offset);
        auto* out = static_cast<uint8_t*>(buffer);
        std::memset(out, 0, static_cast<size_t>(n));
        for (const auto& [at, bytes] : self->pieces_) {
            const uint64_t from = std::max(at, offset);
            const uint64_t to = std::min(at + bytes.size(), offset + n);
            if (from < to) std::memcpy(out + (from - offset), bytes.data() + (from - at), static_cast<size_t>(to - from));
        }
        self->answered += n;
        return static_cast<int32_t>(n);
    }

    uint64_t size_;
    std::u16string name_;
    ZanReader reader_{};
    std::vector<std::pair<uint64_t, std::vector<uint8_t>>> pieces_;
};

}  // namespace zantest
