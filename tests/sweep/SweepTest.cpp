// Every parser and detector over every test file, cut at many points and
// with seeded corruptions, read through a guarded byte source: no crash
// (the sanitizer builds run this too), no read past the file, a bounded
// amount of reading and time, and no single allocation out of proportion
// to the file.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <new>
#include <string>

#include "api/FamilyTable.h"
#include "api/TypeCheck.h"
#include "common/MediaFiles.h"
#include "common/Paths.h"
#include "io/ByteSource.h"
#include "io/SourceHandle.h"

// Largest single allocation while a sweep step runs (0 when not counting).
namespace {
std::atomic<bool> gCounting{false};
std::atomic<size_t> gLargest{0};
}  // namespace

// The replacements pair malloc with free throughout; GCC sees only the
// new-expression side of that pairing.
#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"
#endif
void* operator new(size_t n) {
    if (gCounting.load(std::memory_order_relaxed)) {
        size_t seen = gLargest.load(std::memory_order_relaxed);
        while (n > seen && !gLargest.compare_exchange_weak(seen, n)) {
        }
    }
    if (void* p = std::malloc(n != 0 ? n : 1)) return p;
    throw std::bad_alloc();
}
void* operator new[](size_t n) { return operator new(n); }
void operator delete(void* p) noexcept { std::free(p); }
void operator delete[](void* p) noexcept { std::free(p); }
void operator delete(void* p, size_t) noexcept { std::free(p); }
void operator delete[](void* p, size_t) noexcept { std::free(p); }
// The nothrow forms too (the tag component allocates with them), so that no
// block from the sanitizer's own operator new reaches the free above.
void* operator new(size_t n, const std::nothrow_t&) noexcept {
    try {
        return operator new(n);
    } catch (...) {
        return nullptr;
    }
}
void* operator new[](size_t n, const std::nothrow_t& tag) noexcept { return operator new(n, tag); }
void operator delete(void* p, const std::nothrow_t&) noexcept { std::free(p); }
void operator delete[](void* p, const std::nothrow_t&) noexcept { std::free(p); }

namespace zan {
namespace {

// Bytes in memory behind the ByteSource interface, with checks: every byte
// handed out lies inside the file, and the reading stays within a budget.
class GuardedSource final : public ByteSource {
public:
    explicit GuardedSource(const std::vector<uint8_t>& bytes) : bytes_(bytes) {}

    uint64_t GetSize() override { return bytes_.size(); }
    uint32_t Read(void* buffer, uint32_t count, uint32_t* got) override {
        ++reads;
        const uint64_t size = bytes_.size();
        if (position_ >= size) {
            *got = 0;
            return position_ == size ? 1 : 0;
        }
        const uint32_t n = static_cast<uint32_t>(std::min<uint64_t>(count, size - position_));
        std::memcpy(buffer, bytes_.data() + position_, n);
        position_ += n;
        bytesRead += n;
        *got = n;
        return 1;
    }
    uint32_t Seek(int64_t offset, uint32_t origin) override {
        const int64_t size = static_cast<int64_t>(bytes_.size());
        const int64_t base = origin == SeekBegin ? 0 : origin == SeekCurrent ? static_cast<int64_t>(position_) : size;
        if ((offset > 0 && base > INT64_MAX - offset) || (offset < 0 && base < INT64_MIN - offset)) return 0;
        const int64_t target = base + offset;
        if (target < 0 || target > size) return 0;
        position_ = static_cast<uint64_t>(target);
        return 1;
    }

    uint64_t reads = 0;
    uint64_t bytesRead = 0;

private:
    const std::vector<uint8_t>& bytes_;
    uint64_t position_ = 0;
};

// Reading allowed for one parse: headers are read a few times at most,
// so many times the file's size means a walk that does not advance.
uint64_t ReadBudget(size_t fileSize) { return 64ull * fileSize + (4u << 20); }
// Largest single allocation allowed: a parser may hold a structure of the
// file (a header, a table, a picture) but nothing out of proportion to it.
size_t AllocationBudget(size_t fileSize) { return 16 * fileSize + (1u << 20); }
constexpr auto kTimeBudget = std::chrono::seconds(10);

struct Step {
    std::string what;
    GuardedSource* source;
};

void CheckStep(const Step& step, size_t fileSize, std::chrono::steady_clock::duration took, size_t largest) {
    EXPECT_LE(step.source->bytesRead, ReadBudget(fileSize)) << step.what;
    EXPECT_LE(largest, AllocationBudget(fileSize)) << step.what;
    EXPECT_LT(took, kTimeBudget) << step.what;
}

template <class Body>
void Measured(const std::string& what, const std::vector<uint8_t>& bytes, Body body) {
    GuardedSource source(bytes);
    SourceHandle handle(&source);
    gLargest = 0;
    gCounting = true;
    const auto start = std::chrono::steady_clock::now();
    body(handle);
    const auto took = std::chrono::steady_clock::now() - start;
    gCounting = false;
    CheckStep({what, &source}, bytes.size(), took, gLargest.load());
}

void RunEveryParser(const std::string& name, const std::vector<uint8_t>& bytes) {
    for (const FamilyRow& row : Families()) {
        if (row.make == nullptr) continue;
        Measured(name + " / " + row.name + " parser", bytes, [&](SourceHandle& handle) {
            MediaParser* parser = row.make(&handle, u"/sweep/input");
            if (parser == nullptr) return;
            if (static_cast<int32_t>(parser->Load()) >= 0) {
                parser->DetachSource();
                uint32_t count = 0, ms = 0;
                parser->GetStreamCount(&count);
                for (uint32_t i = 0; i < count; ++i) {
                    ZanStreamInfo info{};
                    ZanStreamFormat format{};
                    parser->GetStreamInfo(i, &info);
                    parser->GetStreamFormat(i, &format);
                }
                parser->GetDuration(&ms);
            }
            delete parser;
        });
    }
    Measured(name + " / type check", bytes, [&](SourceHandle& handle) {
        (void)DetectContent(handle, MediaUnknown, u"/sweep/input");
    });
}

class Sweep : public ::testing::TestWithParam<std::filesystem::path> {};

TEST_P(Sweep, DamagedCopiesThroughEveryParser) {
    // The headers the parsers read lie in the first part of these files.
    const std::vector<uint8_t> whole = zantest::ReadBytes(GetParam(), 256 * 1024);
    ASSERT_FALSE(whole.empty());
    const std::string name = GetParam().filename().string();
    RunEveryParser(name + " whole", whole);
    uint32_t seed = 0;
    for (char c : name) seed = seed * 31 + static_cast<uint8_t>(c);
    size_t i = 0;
    for (const auto& damaged : zantest::DamagedVersions(whole, seed, 16, 16)) {
        RunEveryParser(name + " version " + std::to_string(i++) + " (" + std::to_string(damaged.size()) + " bytes)",
                       damaged);
    }
}

INSTANTIATE_TEST_SUITE_P(Media, Sweep, ::testing::ValuesIn(zantest::MediaFiles(zantest::MediaDir())),
                         [](const auto& info) {
                             std::string n = std::filesystem::relative(info.param, zantest::MediaDir()).string();
                             for (char& c : n) {
                                 if (!std::isalnum(static_cast<unsigned char>(c))) c = '_';
                             }
                             return n;
                         });

}  // namespace
}  // namespace zan
