// A byte source over a host's reader (ZanReader, include/zanMediaInfo.h):
// a size and a read-at-offset callback, where every call may be a round
// trip to a server.
//
// Planned reads (Plan::Remote, for the library's reader entries):
//   - the first read takes the first `firstRead` bytes of the source;
//   - a read in the last `firstRead` bytes takes that whole tail (tags,
//     indexes and the last pages of a stream sit there);
//   - any other miss takes `firstRead` bytes from where it starts, twice as
//     many each time reads run on from where the last one ended (up to
//     kMaxRun), or the whole range a parser announced with Expect (up to
//     kMaxExpect);
//   - what was read is kept (up to kMaxHeld bytes, the least recently used
//     ranges going first beyond that) and never asked for again: a read
//     stops where held bytes begin, so only such a read, or one that
//     reaches the end, is shorter than kMinRead.
// Direct reads (Plan::Direct, for the run-time components, whose reader is
// the library's own and keeps what it read): each read asks for exactly
// what it needs.
//
// The reader's answers are checked. A result above the count asked for or
// below zero is an error: the read fails, Failed() says so from then on,
// and the reader is not called again. A short read is asked again for the
// rest; a read of nothing before the size the reader gave ends the data
// there, as a file cut short (GetSize then says where).
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "io/ByteSource.h"
#include "zanMediaInfo.h"

namespace zan {

class ReaderSource final : public ByteSource {
public:
    enum class Plan { Remote, Direct };

    // True when the reader can be read from: a structure of this version's
    // size or larger, a read function, a size below 2^63.
    static bool Usable(const ZanReader* reader);

    // reader must be Usable; it is copied, the host's structure is not kept.
    ReaderSource(const ZanReader& reader, Plan plan);

    // The size the reader gave, or less once the data was found to end
    // sooner. The first read is made on the first question, this one too,
    // so that a source shorter than its size and than the first read
    // answers its true size from the start.
    uint64_t GetSize() override;
    uint32_t Read(void* buffer, uint32_t count, uint32_t* got) override;
    uint32_t Seek(int64_t offset, uint32_t origin) override;
    uint32_t ReadAt(uint64_t offset, void* buffer, uint32_t count, uint32_t* got) override;
    void Expect(uint64_t offset, uint64_t size) override;

    // The reader reported an error or answered more than it was asked.
    bool Failed() const { return failed_; }
    // Calls of the reader's function, and the bytes they returned.
    uint64_t Calls() const { return calls_; }
    uint64_t BytesRead() const { return bytes_; }
    // Bytes the first read takes (the host's choice within the bounds).
    uint32_t FirstRead() const { return unit_; }

    static constexpr uint32_t kMinRead = ZAN_READER_MIN_READ;
    static constexpr uint32_t kMaxFirstRead = 16u << 20;
    static constexpr uint32_t kMaxRun = 4u << 20;
    static constexpr uint64_t kMaxExpect = 16u << 20;
    static constexpr uint64_t kMaxHeld = 64u << 20;
    // Largest count handed to the reader in one call.
    static constexpr uint32_t kMaxCall = 1u << 30;

private:
    struct Range {
        uint64_t begin = 0;
        std::vector<uint8_t> bytes;
        uint64_t lastUse = 0;
        uint64_t End() const { return begin + bytes.size(); }
    };

    // Copies held bytes at `at` into out (at most n); 0 when `at` is not held.
    size_t CopyHeld(uint64_t at, uint8_t* out, size_t n);
    // Index of the first held range that begins after `at`.
    size_t RangeAfter(uint64_t at) const;
    // Reads the planned range around a miss at `at` of want bytes; false
    // when nothing came (the end, or an error).
    bool Fetch(uint64_t at, uint64_t want);
    void Hold(uint64_t begin, std::vector<uint8_t> bytes);
    // The reader, checked, asked again after short reads; the bytes read.
    uint32_t Call(uint64_t offset, uint8_t* buffer, uint32_t count);

    ZanReadAtFn readAt_;
    void* context_;
    // Where the data ends: the size, or less once the reader ran dry.
    uint64_t end_;
    Plan plan_;
    uint32_t unit_;
    uint64_t position_ = 0;
    bool failed_ = false;
    bool started_ = false;
    uint64_t calls_ = 0;
    uint64_t bytes_ = 0;

    // Held ranges, disjoint, in offset order.
    std::vector<Range> ranges_;
    uint64_t held_ = 0;
    uint64_t useClock_ = 0;
    size_t lastHit_ = 0;
    // Where the last fetch ended, and how much the next one on from there takes.
    uint64_t lastFetchEnd_ = UINT64_MAX;
    uint64_t run_ = 0;
    // The range announced by Expect (empty when none).
    uint64_t expectBegin_ = 0;
    uint64_t expectEnd_ = 0;
};

}  // namespace zan
