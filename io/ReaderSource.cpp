/*
 * Turns reads at arbitrary offsets into few calls of a host callback. ReadAt copies what is
 * already held and lets Fetch plan a larger read for a miss; Fetch goes through Call, which checks
 * the callback's answers, and stores the result with Hold before ReadAt copies again. The Direct
 * plan skips the held ranges and goes straight to Call. Call may set failed_ or lower end_, and
 * the other methods depend on both.
 */
#include "io/ReaderSource.h"

#include <algorithm>
#include <cstring>
#include <utility>

namespace zan {

// The size limit matters to Seek, which casts the end to int64_t.
bool ReaderSource::Usable(const ZanReader* reader) {
    return reader != nullptr && reader->structSize >= sizeof(ZanReader) && reader->readAt != nullptr &&
           reader->size <= static_cast<uint64_t>(INT64_MAX);
}

ReaderSource::ReaderSource(const ZanReader& reader, Plan plan)
    : readAt_(reader.readAt), context_(reader.context), end_(reader.size), plan_(plan) {
    uint32_t first = reader.firstRead != 0 ? reader.firstRead : ZAN_READER_FIRST_READ;
    unit_ = std::clamp(first, kMinRead, kMaxFirstRead);
}

uint64_t ReaderSource::GetSize() {
    // Wanting 0 bytes at 0 still reads unit_ bytes, because the first fetch takes the head; Call
    // lowers end_ if the data stops sooner.
    if (!started_ && plan_ == Plan::Remote && end_ != 0 && !failed_) Fetch(0, 0);
    return end_;
}

uint32_t ReaderSource::Read(void* buffer, uint32_t count, uint32_t* got) {
    uint32_t n = 0;
    if (ReadAt(position_, buffer, count, &n) == 0) return 0;
    position_ += n;
    *got = n;
    return 1;
}

uint32_t ReaderSource::Seek(int64_t offset, uint32_t origin) {
    int64_t base;
    switch (origin) {
        case SeekBegin: base = 0; break;
        case SeekCurrent: base = static_cast<int64_t>(position_); break;
        // Going through GetSize may trigger the first fetch, so the base is the corrected end.
        case SeekEnd: base = static_cast<int64_t>(GetSize()); break;
        default: return 0;
    }
    // As a file: before the start fails, past the end is allowed (reads
    // there give nothing).
    if (offset < 0 && base + offset < 0) return 0;
    if (offset > 0 && base > INT64_MAX - offset) return 0;
    position_ = static_cast<uint64_t>(base + offset);
    return 1;
}

uint32_t ReaderSource::ReadAt(uint64_t offset, void* buffer, uint32_t count, uint32_t* got) {
    // After a failure even bytes still held are refused.
    if (count == 0 || offset >= end_ || failed_) return 0;
    auto* out = static_cast<uint8_t*>(buffer);
    uint32_t total = 0;
    if (plan_ == Plan::Direct) {
        total = Call(offset, out, static_cast<uint32_t>(std::min<uint64_t>(count, end_ - offset)));
    } else {
        uint64_t at = offset;
        while (total < count && at < end_) {
            // One request may span several ranges: each pass copies from one of them, or fetches
            // and then copies on the next pass.
            const size_t n = CopyHeld(at, out + total, count - total);
            if (n != 0) {
                total += static_cast<uint32_t>(n);
                at += n;
                continue;
            }
            if (!Fetch(at, count - total)) break;
        }
    }
    if (total == 0) return 0;
    *got = total;
    return 1;
}

void ReaderSource::Expect(uint64_t offset, uint64_t size) {
    if (plan_ != Plan::Remote || offset >= end_) return;
    expectBegin_ = offset;
    // Cutting the size by end_ - offset first keeps the sum from overflowing. A later announcement
    // replaces this one.
    expectEnd_ = offset + std::min({size, kMaxExpect, end_ - offset});
}

size_t ReaderSource::RangeAfter(uint64_t at) const {
    // A range beginning exactly at `at` counts as before it, so the only range that can hold `at`
    // is the one just below the returned index.
    const auto it = std::upper_bound(ranges_.begin(), ranges_.end(), at,
                                     [](uint64_t v, const Range& r) { return v < r.begin; });
    return static_cast<size_t>(it - ranges_.begin());
}

size_t ReaderSource::CopyHeld(uint64_t at, uint8_t* out, size_t n) {
    // Sequential reads mostly stay in the range hit last, so it is tried before the binary search.
    size_t index = lastHit_;
    if (index >= ranges_.size() || at < ranges_[index].begin || at >= ranges_[index].End()) {
        index = RangeAfter(at);
        if (index == 0) return 0;
        --index;
        if (at >= ranges_[index].End()) return 0;
    }
    Range& r = ranges_[index];
    const size_t take = static_cast<size_t>(std::min<uint64_t>(n, r.End() - at));
    std::memcpy(out, r.bytes.data() + (at - r.begin), take);
    r.lastUse = ++useClock_;
    lastHit_ = index;
    return take;
}

bool ReaderSource::Fetch(uint64_t at, uint64_t want) {
    const size_t after = RangeAfter(at);
    // Bytes already held bound the read on both sides.
    const uint64_t heldBefore = after == 0 ? 0 : ranges_[after - 1].End();
    const uint64_t heldAfter = after < ranges_.size() ? ranges_[after].begin : end_;
    const uint64_t tailStart = end_ > unit_ ? end_ - unit_ : 0;
    uint64_t from = at;
    uint64_t to;
    if (!started_ && at < unit_) {
        // The first read: the head of the source.
        from = 0;
        to = std::max<uint64_t>(unit_, at + want);
    } else if (at >= tailStart) {
        // The tail, whole, as far as it is not held yet.
        from = std::max(tailStart, heldBefore);
        // Whatever this exceeds is cut to the end below. With a 1000-byte source, a unit of 100
        // and bytes held up to 930, a miss at 950 reads 930 to 1000.
        to = std::max<uint64_t>(end_, at + want);
    } else if (at >= expectBegin_ && at < expectEnd_) {
        to = std::max(expectEnd_, at + want);
    } else {
        // Reading on from where the last read ended: twice the last run.
        run_ = at == lastFetchEnd_ && run_ != 0 ? std::min<uint64_t>(run_ * 2, kMaxRun) : unit_;
        // With a unit of 64 KiB, consecutive misses take 64, 128, then 256 KiB; a larger want
        // overrides the run.
        to = at + std::max(want, run_);
    }
    started_ = true;
    // Stopping at the next held range keeps the ranges disjoint, which the lookup by a single
    // neighbour relies on.
    to = std::min({to, heldAfter, end_});
    if (to <= from) return false;
    const uint32_t count = static_cast<uint32_t>(std::min<uint64_t>(to - from, kMaxCall));
    std::vector<uint8_t> bytes(count);
    const uint32_t got = Call(from, bytes.data(), count);
    if (got == 0) return false;
    bytes.resize(got);
    lastFetchEnd_ = from + got;
    // Stored even when the data stopped short of `at`, since those bytes are valid for later
    // reads.
    Hold(from, std::move(bytes));
    // A read that ended before `at` (the data ran out) gives nothing there.
    return lastFetchEnd_ > at;
}

void ReaderSource::Hold(uint64_t begin, std::vector<uint8_t> bytes) {
    held_ += bytes.size();
    Range range;
    range.begin = begin;
    range.bytes = std::move(bytes);
    range.lastUse = ++useClock_;
    const uint64_t newest = range.lastUse;
    ranges_.insert(ranges_.begin() + static_cast<std::ptrdiff_t>(RangeAfter(begin)), std::move(range));
    // Beyond the bound, the ranges used least recently go (never the new one).
    while (held_ > kMaxHeld && ranges_.size() > 1) {
        size_t oldest = 0;
        for (size_t i = 1; i < ranges_.size(); ++i) {
            if (ranges_[i].lastUse < ranges_[oldest].lastUse) oldest = i;
        }
        if (ranges_[oldest].lastUse == newest) break;
        held_ -= ranges_[oldest].bytes.size();
        ranges_.erase(ranges_.begin() + static_cast<std::ptrdiff_t>(oldest));
    }
    // Inserting and erasing shift the indexes, so an out-of-range value makes the next CopyHeld
    // search afresh.
    lastHit_ = ranges_.size();
}

uint32_t ReaderSource::Call(uint64_t offset, uint8_t* buffer, uint32_t count) {
    uint32_t total = 0;
    while (total < count && !failed_) {
        // The cap keeps a full answer within the positive range of int32_t.
        const uint32_t ask = std::min(count - total, kMaxCall);
        ++calls_;
        const int32_t result = readAt_(context_, offset + total, buffer + total, ask);
        // The sign is tested first because the cast would turn a negative result into a large
        // count.
        if (result < 0 || static_cast<uint32_t>(result) > ask) {
            failed_ = true;
            break;
        }
        if (result == 0) {
            // Nothing more: the data ends here, whatever the size said.
            end_ = std::min(end_, offset + total);
            break;
        }
        total += static_cast<uint32_t>(result);
        bytes_ += static_cast<uint32_t>(result);
    }
    // An error discards the bytes gathered in this call, but ReadAt still returns those it had
    // copied from earlier ranges.
    return failed_ ? 0 : total;
}

}  // namespace zan
