// Field reads through the bounded view, the file read-ahead window and the
// bit reader: the costs every parser pays per field.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <vector>

#include "io/BitReader.h"
#include "io/ByteView.h"
#include "io/FileSource.h"
#include "io/MemorySource.h"
#include "io/SourceHandle.h"
#include "platform/Text.h"

namespace {

// 256 KiB is a multiple of both field widths read below, so a pass ends exactly at the last byte:
// 65,536 reads of four bytes or 262,144 of one.
constexpr size_t kDataSize = 256 * 1024;

// The fixed seed gives the same bytes on every run, so results stay comparable between runs.
std::vector<unsigned char> MakeData() {
    std::vector<unsigned char> data(kDataSize);
    std::mt19937 rng(12345);
    for (auto& b : data) b = static_cast<unsigned char>(rng());
    return data;
}

// Built on first use and then shared, because the benchmark library may call a benchmark function
// several times while it settles the iteration count.
const std::vector<unsigned char>& Data() {
    static const std::vector<unsigned char> data = MakeData();
    return data;
}

// The same bytes in a temporary file, removed at exit.
class DataFile {
public:
    // Calling Data() here completes that static before this object, so it is also destroyed later.
    // The stream closes, and so flushes, when the constructor returns, before a FileInput opens
    // the path.
    DataFile() {
        path_ = std::filesystem::temp_directory_path() / ("zan_bench_readers_" + std::to_string(std::random_device{}()) + ".bin");
        std::ofstream out(path_, std::ios::binary);
        out.write(reinterpret_cast<const char*>(Data().data()), static_cast<std::streamsize>(Data().size()));
    }
    ~DataFile() {
        // The error_code overload keeps a failed removal from throwing out of a destructor at
        // exit.
        std::error_code ec;
        std::filesystem::remove(path_, ec);
    }
    std::u16string Path() const { return zan::Utf8ToUtf16(path_.string()); }

private:
    std::filesystem::path path_;
};

const DataFile& File() {
    static const DataFile file;
    return file;
}

// Opens the source kind under test; the benchmark body sees only a handle.
struct FileInput {
    zan::FileSource file;
    // Holds the address of the member above, so the declaration order matters, and a copied
    // FileInput would still point at the original's file.
    zan::SourceHandle handle{&file};
    FileInput() { file.Open(File().Path()); }
};
struct MemoryInput {
    zan::MemorySource memory{Data().data(), Data().size()};
    zan::SourceHandle handle{&memory};
};

// Field reads through the bounded view over the whole source, as parsers
// make them.
template <class Input, class Value, Value (zan::ByteView::*Reader)()>
void BM_ReadLoop(benchmark::State& state) {
    // Opening the source stays outside the timed loop.
    Input input;
    const size_t reads = kDataSize / sizeof(Value);
    for (auto _ : state) {
        zan::ByteView view(input.handle);
        // The sum has the width of the field and simply wraps; it exists so that the reads have a
        // result to keep.
        Value sum = 0;
        for (size_t i = 0; i < reads; ++i) sum += (view.*Reader)();
        benchmark::DoNotOptimize(sum);
    }
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations() * reads));
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * kDataSize));
}

BENCHMARK(BM_ReadLoop<FileInput, uint32_t, &zan::ByteView::BE32>)->Name("BE32/FileSource");
BENCHMARK(BM_ReadLoop<MemoryInput, uint32_t, &zan::ByteView::BE32>)->Name("BE32/MemorySource");
BENCHMARK(BM_ReadLoop<FileInput, uint32_t, &zan::ByteView::LE32>)->Name("LE32/FileSource");
BENCHMARK(BM_ReadLoop<MemoryInput, uint32_t, &zan::ByteView::LE32>)->Name("LE32/MemorySource");
BENCHMARK(BM_ReadLoop<FileInput, uint8_t, &zan::ByteView::U8>)->Name("U8/FileSource");
BENCHMARK(BM_ReadLoop<MemoryInput, uint8_t, &zan::ByteView::U8>)->Name("U8/MemorySource");

// Small sequential reads of the given size straight through the file.
void BM_FileSequential(benchmark::State& state) {
    FileInput input;
    const auto chunk = static_cast<uint32_t>(state.range(0));
    std::vector<unsigned char> buffer(chunk);
    // Taken after the open, so that only reads made by the passes are counted.
    const uint64_t before = input.file.SystemReads();
    for (auto _ : state) {
        input.handle.Seek(0, zan::SeekBegin);
        uint32_t got = 0;
        // A short or empty read ends the pass. With 188-byte chunks, 1,394 full reads cover
        // 262,072 bytes and the last returns 72; the item count below leaves that one out.
        while (input.handle.Read(buffer.data(), chunk, &got) != 0 && got == chunk) {
            benchmark::DoNotOptimize(buffer.data());
        }
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * kDataSize));
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations() * (kDataSize / chunk)));
    state.counters["sysreads/pass"] =
        static_cast<double>(input.file.SystemReads() - before) / static_cast<double>(state.iterations());
}
BENCHMARK(BM_FileSequential)->Name("FileSource/SequentialRead")->Arg(4)->Arg(16)->Arg(188)->Arg(4096);

// A seek to a random place and a small read there, as box and chunk walks do.
void BM_FileRandomSeek(benchmark::State& state) {
    FileInput input;
    const auto chunk = static_cast<uint32_t>(state.range(0));
    std::vector<unsigned char> buffer(chunk);
    std::mt19937 rng(7);
    // Both bounds are inclusive, so the largest offset still leaves a whole chunk: 262,136 + 8 =
    // 262,144.
    std::uniform_int_distribution<int64_t> offset(0, static_cast<int64_t>(kDataSize - chunk));
    // Drawn ahead of the loop so that the random generator is not part of the timing.
    std::vector<int64_t> offsets(4096);
    for (auto& o : offsets) o = offset(rng);
    size_t next = 0;
    const uint64_t before = input.file.SystemReads();
    for (auto _ : state) {
        // The mask wraps the index and works because the table has 4096 entries, a power of two;
        // change the two together.
        input.handle.Seek(offsets[next++ & 4095], zan::SeekBegin);
        uint32_t got = 0;
        input.handle.Read(buffer.data(), chunk, &got);
        benchmark::DoNotOptimize(buffer.data());
    }
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations()));
    state.counters["sysreads/read"] =
        static_cast<double>(input.file.SystemReads() - before) / static_cast<double>(state.iterations());
}
BENCHMARK(BM_FileRandomSeek)->Name("FileSource/RandomSeekRead")->Arg(8)->Arg(64);

// Exp-Golomb codes as in H.264 parameter sets: small values, mostly.
std::vector<uint8_t> MakeUeStream(size_t count) {
    std::vector<uint8_t> bytes;
    uint32_t acc = 0;
    int bits = 0;
    // Appends the low n bits of value, highest first. A byte is stored only once it has eight
    // bits, so a remainder waits in acc.
    auto put = [&](uint32_t value, int n) {
        for (int i = n - 1; i >= 0; --i) {
            acc = (acc << 1) | ((value >> i) & 1u);
            if (++bits == 8) {
                bytes.push_back(static_cast<uint8_t>(acc));
                acc = 0;
                bits = 0;
            }
        }
    };
    std::mt19937 rng(3);
    for (size_t i = 0; i < count; ++i) {
        // Value k is written as k + 1 in binary after one zero for each bit below its top one. For
        // k = 5 the code is 110, length is 2 and the output 00110; for k = 0 it is the single bit
        // 1.
        const uint32_t k = rng() % 64;
        const uint32_t code = k + 1;
        int length = 0;
        while ((code >> length) > 1) ++length;
        put(0, length);
        put(code, length + 1);
    }
    // Also pushes out the up to seven bits still waiting in acc, which would otherwise be lost.
    put(0xFF, 8);  // padding so that the last code can be read
    put(0xFF, 8);
    return bytes;
}

void BM_BitReaderReadUe(benchmark::State& state) {
    constexpr size_t kCodes = 4096;
    static const std::vector<uint8_t> stream = MakeUeStream(kCodes);
    for (auto _ : state) {
        // A new reader for each pass starts again at the first code.
        zan::BitReader br(stream.data(), static_cast<int32_t>(stream.size()));
        uint32_t sum = 0;
        for (size_t i = 0; i < kCodes; ++i) sum += zan::ReadUe(&br);
        benchmark::DoNotOptimize(sum);
        // Checked once per pass, after the sum, so the test adds nothing to the cost of each code.
        if (br.failed) state.SkipWithError("bit reader ran out");
    }
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations() * kCodes));
}
BENCHMARK(BM_BitReaderReadUe)->Name("BitReader/ReadUe");

}  // namespace
