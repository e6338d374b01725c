// Byte sources and the source handle.
#include <gtest/gtest.h>

#include <ostream>

#include <algorithm>
#include <cstring>
#include <random>
#include <vector>

#include "common/TestSupport.h"
#include "io/FileSource.h"
#include "io/MemorySource.h"
#include "io/SourceHandle.h"

namespace zan {
namespace {

using zantest::TempDir;

std::vector<uint8_t> Pattern(size_t n, uint32_t seed = 1) {
    std::vector<uint8_t> v(n);
    std::minstd_rand rng(seed);
    for (auto& b : v) b = static_cast<uint8_t>(rng() >> 7);
    return v;
}

// ---- MemorySource -------------------------------------------------------

TEST(MemorySource, ShortReadThenFailure) {
    MemorySource mem(std::vector<uint8_t>{1, 2, 3, 4});
    uint8_t buf[10] = {};
    uint32_t got = 99;
    ASSERT_NE(mem.Read(buf, 10, &got), 0u);
    EXPECT_EQ(got, 4u);
    EXPECT_EQ(std::vector<uint8_t>(buf, buf + 4), (std::vector<uint8_t>{1, 2, 3, 4}));
    got = 77;
    EXPECT_EQ(mem.Read(buf, 10, &got), 0u);
    EXPECT_EQ(got, 77u) << "a failed read leaves got alone";
}

struct SeekCase {
    int64_t offset;
    uint32_t origin;
    bool ok;
    uint64_t positionAfter;  // where the next byte read comes from
};

void PrintTo(const SeekCase& c, std::ostream* os) { *os << "Seek(" << c.offset << ", " << c.origin << ")"; }

class MemorySourceSeek : public ::testing::TestWithParam<SeekCase> {};

// Start every case from position 10 so that "unchanged" is visible. The
// end itself is a valid target, as in a file; a read there gives nothing.
TEST_P(MemorySourceSeek, AcceptsOnlyTargetsInsideTheBufferOrAtItsEnd) {
    const SeekCase& c = GetParam();
    MemorySource mem(Pattern(100));
    SourceHandle h(&mem);
    ASSERT_NE(h.Seek(10, SeekBegin), 0u);
    EXPECT_EQ(h.Seek(c.offset, c.origin) != 0, c.ok);
    EXPECT_EQ(h.position, c.positionAfter);
    uint8_t b = 0;
    if (c.positionAfter == 100) {
        EXPECT_EQ(h.ReadU8(&b), 0u);
        return;
    }
    ASSERT_EQ(h.ReadU8(&b), 1u);
    EXPECT_EQ(b, Pattern(100)[c.positionAfter]);
}

INSTANTIATE_TEST_SUITE_P(Targets, MemorySourceSeek,
                         ::testing::Values(SeekCase{101, SeekBegin, false, 10}, SeekCase{99, SeekBegin, true, 99},
                                           SeekCase{100, SeekBegin, true, 100}, SeekCase{0, SeekEnd, true, 100},
                                           SeekCase{1, SeekEnd, false, 10},
                                           SeekCase{-1, SeekEnd, true, 99},
                                           SeekCase{-5, SeekBegin, false, 10}, SeekCase{0, SeekBegin, true, 0},
                                           SeekCase{-10, SeekCurrent, true, 0}, SeekCase{-11, SeekCurrent, false, 10},
                                           SeekCase{89, SeekCurrent, true, 99}, SeekCase{90, SeekCurrent, true, 100},
                                           SeekCase{91, SeekCurrent, false, 10},
                                           SeekCase{-100, SeekEnd, true, 0}, SeekCase{-101, SeekEnd, false, 10},
                                           SeekCase{INT64_MAX, SeekCurrent, false, 10},
                                           SeekCase{INT64_MIN, SeekCurrent, false, 10},
                                           // An unknown origin succeeds without moving.
                                           SeekCase{50, 7, true, 10}));

TEST(MemorySource, ReadOfZeroBytesInsideTheBufferSucceeds) {
    MemorySource mem(Pattern(8));
    uint8_t b = 0;
    uint32_t got = 5;
    EXPECT_NE(mem.Read(&b, 0, &got), 0u);
    EXPECT_EQ(got, 0u);
}

TEST(MemorySource, EmptyBufferFailsEveryReadAndSeeksOnlyToItsEnd) {
    MemorySource mem(std::vector<uint8_t>{});
    uint8_t b = 0;
    uint32_t got = 0;
    EXPECT_EQ(mem.GetSize(), 0u);
    EXPECT_EQ(mem.Read(&b, 1, &got), 0u);
    EXPECT_NE(mem.Seek(0, SeekBegin), 0u);
    EXPECT_EQ(mem.Seek(1, SeekBegin), 0u);
    EXPECT_EQ(mem.Read(&b, 1, &got), 0u);
}


// ---- SourceHandle -------------------------------------------------------

TEST(SourceHandle, PositionGrowsByTheBytesActuallyRead) {
    MemorySource mem(Pattern(6));
    SourceHandle h(&mem);
    uint8_t buf[16];
    uint32_t got = 0;
    ASSERT_NE(h.Read(buf, 4, &got), 0u);
    EXPECT_EQ(h.position, 4u);
    ASSERT_NE(h.Read(buf, 16, &got), 0u);
    EXPECT_EQ(got, 2u);
    EXPECT_EQ(h.position, 6u);
    EXPECT_EQ(h.Read(buf, 16, &got), 0u);
    EXPECT_EQ(h.position, 6u);
}

TEST(SourceHandle, FailedSeekLeavesBothPositions) {
    MemorySource mem(Pattern(20));
    SourceHandle h(&mem);
    ASSERT_NE(h.Seek(5, SeekBegin), 0u);
    EXPECT_EQ(h.Seek(30, SeekBegin), 0u);
    EXPECT_EQ(h.position, 5u);
    EXPECT_EQ(h.Skip(-6), 0u);
    EXPECT_EQ(h.position, 5u);
    uint8_t b = 0;
    ASSERT_EQ(h.ReadU8(&b), 1u);
    EXPECT_EQ(b, Pattern(20)[5]) << "the source did not move either";
}

TEST(SourceHandle, SeekFromEndAndSkip) {
    MemorySource mem(Pattern(20));
    SourceHandle h(&mem);
    ASSERT_NE(h.Seek(-4, SeekEnd), 0u);
    EXPECT_EQ(h.position, 16u);
    ASSERT_NE(h.Skip(-6), 0u);
    EXPECT_EQ(h.position, 10u);
    EXPECT_EQ(h.Remaining(), 10u);
    EXPECT_EQ(h.GetSize(), 20u);
}

// ---- FileSource ---------------------------------------------------------

class FileSourceTest : public ::testing::Test {
protected:
    void Make(size_t n) {
        bytes = Pattern(n, 7);
        path = dir.Write("data.bin", bytes);
        ASSERT_NE(file.Open(zantest::U16(path)), 0u);
    }
    TempDir dir;
    std::filesystem::path path;
    std::vector<uint8_t> bytes;
    FileSource file;
};

TEST_F(FileSourceTest, LastBytesFromTheEnd) {
    Make(5000);
    SourceHandle h(&file);
    ASSERT_NE(h.Seek(-128, SeekEnd), 0u);
    uint8_t buf[128];
    uint32_t got = 0;
    ASSERT_NE(h.Read(buf, 128, &got), 0u);
    EXPECT_EQ(got, 128u);
    EXPECT_EQ(0, std::memcmp(buf, bytes.data() + bytes.size() - 128, 128));
    EXPECT_EQ(h.position, file.GetSize());
    EXPECT_EQ(h.position, 5000u);
    EXPECT_EQ(h.Read(buf, 1, &got), 0u) << "nothing is left";
}

TEST_F(FileSourceTest, ReadOfZeroBytesFails) {
    Make(100);
    uint8_t b = 0;
    uint32_t got = 42;
    EXPECT_EQ(file.Read(&b, 0, &got), 0u);
    EXPECT_EQ(got, 42u);
}

TEST_F(FileSourceTest, ShortReadAtTheEndSucceeds) {
    Make(100);
    ASSERT_NE(file.Seek(90, SeekBegin), 0u);
    uint8_t buf[64];
    uint32_t got = 0;
    ASSERT_NE(file.Read(buf, 64, &got), 0u);
    EXPECT_EQ(got, 10u);
    EXPECT_EQ(0, std::memcmp(buf, bytes.data() + 90, 10));
}

// Memory and files agree at the end: the seek succeeds, the read there
// gives nothing and fails.
TEST_F(FileSourceTest, SeekToTheEndAgreesWithMemory) {
    Make(100);
    MemorySource mem(Pattern(100));
    for (ByteSource* source : {static_cast<ByteSource*>(&file), static_cast<ByteSource*>(&mem)}) {
        SourceHandle h(source);
        EXPECT_NE(h.Seek(100, SeekBegin), 0u);
        EXPECT_EQ(h.position, 100u);
        uint8_t b = 0;
        uint32_t got = 7;
        EXPECT_EQ(h.Read(&b, 1, &got), 0u);
        EXPECT_NE(h.Seek(0, SeekEnd), 0u);
        EXPECT_EQ(h.Remaining(), 0u);
    }
}

TEST_F(FileSourceTest, SeekBeforeTheStartFailsPastTheEndReadsNothing) {
    Make(100);
    SourceHandle h(&file);
    ASSERT_NE(h.Seek(40, SeekBegin), 0u);
    EXPECT_EQ(h.Seek(-101, SeekEnd), 0u);
    EXPECT_EQ(h.Skip(-41), 0u);
    EXPECT_EQ(h.Skip(INT64_MIN), 0u);
    EXPECT_EQ(h.Seek(INT64_MIN, SeekEnd), 0u);
    EXPECT_EQ(h.Skip(INT64_MAX), 0u) << "the target does not fit a 64-bit offset";
    EXPECT_EQ(h.position, 40u);
    // The platform's file pointer may stand past the end; reads there fail.
    ASSERT_NE(h.Seek(500, SeekBegin), 0u);
    uint8_t b = 0;
    uint32_t got = 0;
    EXPECT_EQ(h.Read(&b, 1, &got), 0u);
    EXPECT_EQ(h.Remaining(), 0u);
}

TEST(FileSource, OpenFailuresAndClose) {
    TempDir dir;
    FileSource file;
    EXPECT_EQ(file.Open(zantest::U16(dir / "missing.wav")), 0u);
    EXPECT_EQ(file.Open(zantest::U16(dir.path())), 0u) << "a folder is not a file";
    EXPECT_EQ(file.Open(u""), 0u);
    EXPECT_EQ(file.GetSize(), 0u);
    uint8_t b = 0;
    uint32_t got = 0;
    EXPECT_EQ(file.Read(&b, 1, &got), 0u);
    EXPECT_EQ(file.Seek(0, SeekBegin), 0u);
    file.Close();
    file.Close();  // safe twice
    const auto p = dir.Write("x.bin", {1, 2, 3});
    ASSERT_NE(file.Open(zantest::U16(p)), 0u);
    EXPECT_EQ(file.GetSize(), 3u);
    file.Close();
    EXPECT_EQ(file.GetSize(), 0u);
    EXPECT_EQ(file.Read(&b, 1, &got), 0u);
}

// The unbuffered behaviour the read-ahead must reproduce: every Read goes
// to the file at the current position; positions past the end are allowed.
struct Unbuffered {
    const std::vector<uint8_t>& data;
    uint64_t pos = 0;

    bool Read(uint8_t* out, uint32_t count, uint32_t* got) {
        if (count == 0 || pos >= data.size()) return false;
        const uint32_t n = static_cast<uint32_t>(std::min<uint64_t>(count, data.size() - pos));
        std::memcpy(out, data.data() + pos, n);
        pos += n;
        *got = n;
        return true;
    }
    bool Seek(int64_t offset, uint32_t origin) {
        const int64_t base = origin == SeekBegin ? 0 : origin == SeekCurrent ? static_cast<int64_t>(pos)
                                                                              : static_cast<int64_t>(data.size());
        if (base + offset < 0) return false;
        pos = static_cast<uint64_t>(base + offset);
        return true;
    }
};

TEST_F(FileSourceTest, ReadAheadGivesTheResultsOfUnbufferedReads) {
    Make(300 * 1024 + 17);
    SourceHandle h(&file);
    Unbuffered ref{bytes};
    std::mt19937 rng(12345);
    std::vector<uint8_t> a(200 * 1024), b(200 * 1024);
    const int64_t size = static_cast<int64_t>(bytes.size());
    for (int step = 0; step < 4000; ++step) {
        const uint32_t kind = rng() % 10;
        if (kind < 6) {
            // Mostly small reads, as parsers do; now and then a large one.
            uint32_t count = kind < 4 ? rng() % 17 : kind < 5 ? rng() % 9000 : 60 * 1024 + rng() % (120 * 1024);
            uint32_t gotA = 0xDEAD, gotB = 0xDEAD;
            const bool okA = h.Read(a.data(), count, &gotA) != 0;
            const bool okB = ref.Read(b.data(), count, &gotB);
            ASSERT_EQ(okA, okB) << "step " << step << " count " << count << " at " << ref.pos;
            if (okA) {
                ASSERT_EQ(gotA, gotB) << "step " << step;
                ASSERT_EQ(0, std::memcmp(a.data(), b.data(), gotA)) << "step " << step;
            }
        } else {
            int64_t offset = 0;
            uint32_t origin = rng() % 3;
            switch (origin) {
                case SeekBegin: offset = static_cast<int64_t>(rng() % (size + 200)); break;
                case SeekCurrent: offset = static_cast<int64_t>(rng() % 20000) - 10000; break;
                default: offset = -static_cast<int64_t>(rng() % (size + 100)); break;
            }
            ASSERT_EQ(h.Seek(offset, origin) != 0, ref.Seek(offset, origin)) << "step " << step;
        }
        ASSERT_EQ(h.position, ref.pos) << "step " << step;
    }
}

TEST_F(FileSourceTest, SequentialSmallReadsCostFewSystemReads) {
    Make(1024 * 1024);
    SourceHandle h(&file);
    uint8_t buf[4];
    uint32_t got = 0;
    uint64_t total = 0;
    while (h.Read(buf, sizeof buf, &got) != 0) total += got;
    EXPECT_EQ(total, bytes.size());
    // 262144 reads of 4 bytes; the window grows from 4 KiB to 64 KiB.
    EXPECT_LE(file.SystemReads(), 24u);
}

TEST_F(FileSourceTest, RereadingInsideTheWindowCostsNoSystemRead) {
    Make(10000);
    SourceHandle h(&file);
    uint8_t buf[16];
    uint32_t got = 0;
    ASSERT_NE(h.Read(buf, 16, &got), 0u);
    const uint64_t after = file.SystemReads();
    for (int i = 0; i < 50; ++i) {
        ASSERT_NE(h.Seek(i * 7, SeekBegin), 0u);
        ASSERT_NE(h.Read(buf, 16, &got), 0u);
        ASSERT_EQ(0, std::memcmp(buf, bytes.data() + i * 7, 16));
    }
    EXPECT_EQ(file.SystemReads(), after);
}

// A directory at the end of a file, read entry by entry backwards and
// forwards (as a compound file's is): the window near the end begins
// earlier and ends at the end, so one system read holds it all and none
// asks for bytes past the end.
TEST_F(FileSourceTest, AWindowNearTheEndEndsThereAndHoldsWhatComesBefore) {
    Make(100000);
    SourceHandle h(&file);
    uint8_t buf[128];
    uint32_t got = 0;
    for (const int64_t at : {99872, 99360, 99744, 99104, 99872, 99000}) {
        ASSERT_NE(h.Seek(at, SeekBegin), 0u);
        ASSERT_NE(h.Read(buf, sizeof buf, &got), 0u);
        ASSERT_EQ(got, sizeof buf);
        ASSERT_EQ(0, std::memcmp(buf, bytes.data() + at, sizeof buf)) << at;
    }
    EXPECT_EQ(file.SystemReads(), 1u);
    EXPECT_EQ(file.SystemBytes(), uint64_t{FileSource::kMinWindow});
    // Reading at the very end returns the last bytes and then nothing.
    ASSERT_NE(h.Seek(-10, SeekEnd), 0u);
    ASSERT_NE(h.Read(buf, sizeof buf, &got), 0u);
    EXPECT_EQ(got, 10u);
    EXPECT_EQ(h.Read(buf, sizeof buf, &got), 0u);
    EXPECT_EQ(file.SystemReads(), 1u);
}

TEST_F(FileSourceTest, LargeReadGoesStraightThrough) {
    Make(256 * 1024);
    std::vector<uint8_t> buf(200 * 1024);
    uint32_t got = 0;
    ASSERT_NE(file.Seek(1000, SeekBegin), 0u);
    ASSERT_NE(file.Read(buf.data(), static_cast<uint32_t>(buf.size()), &got), 0u);
    EXPECT_EQ(got, buf.size());
    EXPECT_EQ(0, std::memcmp(buf.data(), bytes.data() + 1000, buf.size()));
    EXPECT_LE(file.SystemReads(), 2u);
}

}  // namespace
}  // namespace zan
