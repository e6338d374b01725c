// The planned source over a host's reader: what it asks the reader for
// (one first read, whole tails, runs that double, announced ranges, never
// a byte twice, never less than 4 KiB where more was there to read), and
// what it makes of readers that answer short, fail, or lie.
#include <gtest/gtest.h>

#include <random>
#include <vector>

#include "common/TestReaders.h"
#include "io/ReaderSource.h"
#include "io/SourceHandle.h"
#include "io/SourceReader.h"

namespace zan {
namespace {

using zantest::MemoryReader;
constexpr uint32_t KiB = 1024;

std::vector<uint8_t> Pattern(size_t size) {
    std::vector<uint8_t> bytes(size);
    for (size_t i = 0; i < size; ++i) bytes[i] = static_cast<uint8_t>((i * 7919) >> 3);
    return bytes;
}

// Reads [offset, offset + n) through the source and checks the bytes.
void ReadChecked(ReaderSource& source, const std::vector<uint8_t>& bytes, uint64_t offset, uint32_t n) {
    std::vector<uint8_t> out(n);
    uint32_t got = 0;
    ASSERT_NE(source.ReadAt(offset, out.data(), n, &got), 0u) << "at " << offset;
    ASSERT_EQ(got, std::min<uint64_t>(n, bytes.size() - offset));
    EXPECT_TRUE(std::equal(out.begin(), out.begin() + got, bytes.begin() + static_cast<std::ptrdiff_t>(offset)));
}

using Asked = std::vector<std::pair<uint64_t, uint32_t>>;
Asked AskedOf(const MemoryReader& r) {
    Asked a;
    for (const auto& c : r.calls) a.emplace_back(c.offset, c.count);
    return a;
}

TEST(ReaderSource, SmallSourceIsOneCall) {
    const auto bytes = Pattern(10 * KiB);
    MemoryReader r(bytes);
    ReaderSource source(*r.Get(), ReaderSource::Plan::Remote);
    ReadChecked(source, bytes, 0, 12);
    ReadChecked(source, bytes, 10 * KiB - 128, 128);
    ReadChecked(source, bytes, 5000, 3000);
    EXPECT_EQ(AskedOf(r), (Asked{{0, 10 * KiB}}));
}

// A reader of 4 GiB that has only what the test puts at its head and tail.
TEST(ReaderSource, HeadThenWholeTail) {
    const auto bytes = Pattern(1024 * KiB);
    MemoryReader r(bytes);
    ReaderSource source(*r.Get(), ReaderSource::Plan::Remote);
    ReadChecked(source, bytes, 0, 8);
    ReadChecked(source, bytes, 1024 * KiB - 128, 128);   // an ID3v1 tag
    ReadChecked(source, bytes, 1024 * KiB - 32 * KiB, 32);  // an APE footer's items
    EXPECT_EQ(AskedOf(r), (Asked{{0, 64 * KiB}, {960 * KiB, 64 * KiB}}));
}

TEST(ReaderSource, ReadsRunningOnDoubleAndJumpsStartAgain) {
    const auto bytes = Pattern(4096 * KiB);
    MemoryReader r(bytes);
    ReaderSource source(*r.Get(), ReaderSource::Plan::Remote);
    ReadChecked(source, bytes, 0, 16);
    for (uint64_t at = 64 * KiB; at < 512 * KiB; at += 4 * KiB) ReadChecked(source, bytes, at, 4 * KiB);
    ReadChecked(source, bytes, 2048 * KiB, 16);
    EXPECT_EQ(AskedOf(r),
              (Asked{{0, 64 * KiB}, {64 * KiB, 64 * KiB}, {128 * KiB, 128 * KiB}, {256 * KiB, 256 * KiB},
                     {2048 * KiB, 64 * KiB}}));
}

TEST(ReaderSource, AnnouncedRangeComesInOneCall) {
    const auto bytes = Pattern(8192 * KiB);
    MemoryReader r(bytes);
    ReaderSource source(*r.Get(), ReaderSource::Plan::Remote);
    ReadChecked(source, bytes, 0, 16);
    source.Expect(3000 * KiB, 700 * KiB);  // a movie header in the middle
    for (uint64_t at = 3000 * KiB; at < 3700 * KiB; at += 1000) ReadChecked(source, bytes, at, 8);
    EXPECT_EQ(AskedOf(r), (Asked{{0, 64 * KiB}, {3000 * KiB, 700 * KiB}}));
}

TEST(ReaderSource, FirstReadIsTheHostsWithinBounds) {
    const auto bytes = Pattern(1024 * KiB);
    for (const auto& [asked, taken] : std::vector<std::pair<uint32_t, uint32_t>>{
             {0, 64 * KiB}, {16 * KiB, 16 * KiB}, {1, 4 * KiB}, {512 * KiB, 512 * KiB}, {64u << 20, 1024 * KiB}}) {
        MemoryReader r(bytes);
        r.Mutable().firstRead = asked;
        ReaderSource source(*r.Get(), ReaderSource::Plan::Remote);
        ReadChecked(source, bytes, 0, 4);
        ASSERT_EQ(r.calls.size(), 1u);
        EXPECT_EQ(r.calls[0].count, taken) << "asked for " << asked;
    }
}

// Reads at random places: the bytes are right, no byte is asked twice, and
// a call asks for at least 4 KiB unless it reaches the end or bytes held.
TEST(ReaderSource, RandomReadsAskEachByteOnceAndNeverLittle) {
    const auto bytes = Pattern(3 * 1024 * KiB + 123);
    MemoryReader r(bytes);
    ReaderSource source(*r.Get(), ReaderSource::Plan::Remote);
    std::mt19937 random(33);
    for (int i = 0; i < 400; ++i) {
        const uint64_t at = random() % bytes.size();
        const uint32_t n = 1 + random() % (i % 10 == 0 ? 200000 : 300);
        ReadChecked(source, bytes, at, static_cast<uint32_t>(std::min<uint64_t>(n, bytes.size() - at)));
    }
    EXPECT_TRUE(r.NoByteAskedTwice());
    for (size_t i = 0; i < r.calls.size(); ++i) {
        const uint64_t end = r.calls[i].offset + r.calls[i].count;
        bool boundedByHeld = end == bytes.size();
        for (size_t j = 0; j < i; ++j) boundedByHeld = boundedByHeld || r.calls[j].offset == end;
        EXPECT_TRUE(r.calls[i].count >= ReaderSource::kMinRead || boundedByHeld)
            << "call " << i << " at " << r.calls[i].offset << " of " << r.calls[i].count;
    }
}

TEST(ReaderSource, ShortAnswersAreAskedAgainForTheRest) {
    const auto bytes = Pattern(20000);
    MemoryReader r(bytes);
    r.Answering(MemoryReader::Answer::Trickle, 0, 3000);
    ReaderSource source(*r.Get(), ReaderSource::Plan::Remote);
    ReadChecked(source, bytes, 100, 19000);
    EXPECT_FALSE(source.Failed());
    EXPECT_EQ(r.calls.size(), 7u);  // 20000 bytes, 3000 a call
    EXPECT_TRUE(r.NoByteAskedTwice());
}

// What each kind of bad answer leaves: whether the source failed, and how
// many bytes of a read across the trouble came back.
struct Trouble {
    const char* name;
    MemoryReader::Answer answer;
    uint64_t at;
    bool failed;
    uint32_t got;  // of a 100000-byte read at 0
};

class ReaderTrouble : public ::testing::TestWithParam<Trouble> {};

TEST_P(ReaderTrouble, IsCheckedAndNotAskedAgain) {
    const Trouble& t = GetParam();
    const auto bytes = Pattern(200000);
    MemoryReader r(bytes);
    r.Answering(t.answer, t.at);
    r.Mutable().firstRead = 16 * KiB;
    ReaderSource source(*r.Get(), ReaderSource::Plan::Remote);
    std::vector<uint8_t> out(100000);
    uint32_t got = 0;
    const uint32_t ok = source.ReadAt(0, out.data(), 100000, &got);
    EXPECT_EQ(source.Failed(), t.failed);
    EXPECT_EQ(ok != 0 ? got : 0u, t.got);
    if (ok != 0) {
        EXPECT_TRUE(std::equal(out.begin(), out.begin() + got, bytes.begin()));
    }
    // Nothing more is asked where the reader failed or ran dry.
    const size_t calls = r.calls.size();
    uint32_t again = 0;
    EXPECT_EQ(source.ReadAt(150000, out.data(), 10, &again), 0u);
    EXPECT_EQ(r.calls.size(), calls);
}

INSTANTIATE_TEST_SUITE_P(
    Answers, ReaderTrouble,
    ::testing::Values(Trouble{"error", MemoryReader::Answer::FailFrom, 40000, true, 0},
                      Trouble{"more_than_asked", MemoryReader::Answer::Overlong, 40000, true, 0},
                      Trouble{"size_too_large", MemoryReader::Answer::EndsAt, 70000, false, 70000},
                      Trouble{"nothing_at_all", MemoryReader::Answer::EndsAt, 0, false, 0}),
    [](const ::testing::TestParamInfo<Trouble>& info) { return std::string(info.param.name); });

TEST(ReaderSource, UnusableReaders) {
    MemoryReader r(Pattern(100));
    EXPECT_TRUE(ReaderSource::Usable(r.Get()));
    EXPECT_FALSE(ReaderSource::Usable(nullptr));
    ZanReader small = *r.Get();
    small.structSize = sizeof(ZanReader) - 1;
    EXPECT_FALSE(ReaderSource::Usable(&small));
    ZanReader noFunction = *r.Get();
    noFunction.readAt = nullptr;
    EXPECT_FALSE(ReaderSource::Usable(&noFunction));
    ZanReader huge = *r.Get();
    huge.size = uint64_t{1} << 63;
    EXPECT_FALSE(ReaderSource::Usable(&huge));
    huge.size = (uint64_t{1} << 63) - 1;
    EXPECT_TRUE(ReaderSource::Usable(&huge));
}

// The components' side: each read asks for exactly what it needs.
TEST(ReaderSource, DirectPlanAsksExactly) {
    const auto bytes = Pattern(100000);
    MemoryReader r(bytes);
    ReaderSource source(*r.Get(), ReaderSource::Plan::Direct);
    ReadChecked(source, bytes, 10, 10);
    ReadChecked(source, bytes, 99990, 100);
    EXPECT_EQ(AskedOf(r), (Asked{{10, 10}, {99990, 10}}));
}

// The library's source handed to a component as a reader, and read back
// through the components' direct source: same bytes, the planned source
// asked once, the handle's position untouched.
TEST(SourceReader, ComponentsReadThroughTheLibrarysSource) {
    const auto bytes = Pattern(300000);
    MemoryReader host(bytes, u"clip.ts");
    ReaderSource planned(*host.Get(), ReaderSource::Plan::Remote);
    SourceHandle handle(&planned);
    handle.Seek(1234, SeekBegin);
    const SourceReader bridge(handle, u"clip.ts");
    EXPECT_EQ(bridge.Get()->size, bytes.size());
    EXPECT_EQ(std::u16string(reinterpret_cast<const char16_t*>(bridge.Get()->name)), u"clip.ts");
    ReaderSource component(*bridge.Get(), ReaderSource::Plan::Direct);
    ReadChecked(component, bytes, 0, 200000);
    ReadChecked(component, bytes, 299000, 5000);
    ReadChecked(component, bytes, 100, 100);
    EXPECT_EQ(handle.position, 1234u);
    EXPECT_TRUE(host.NoByteAskedTwice());
    uint32_t got = 0;
    uint8_t b = 0;
    EXPECT_EQ(bridge.Get()->readAt(bridge.Get()->context, bytes.size(), &b, 1), 0);
    EXPECT_EQ(component.ReadAt(bytes.size(), &b, 1, &got), 0u);
}

}  // namespace
}  // namespace zan
