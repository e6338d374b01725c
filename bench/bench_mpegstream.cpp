// The MPEG stream engine on a small transport stream and on a 4 GiB sparse
// one with the same real packets at its head and its tail: the engine
// reads the head and the tail only, so both take about the same time.
// Counters: system reads and bytes read per pass.
#include <benchmark/benchmark.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>
#include <string>
#include <vector>

#include "EngineInput.h"
#include "MpegEngine.h"

#ifndef ZAN_BENCH_MEDIA_DIR
#define ZAN_BENCH_MEDIA_DIR "tests/media"
#endif

namespace {

namespace fs = std::filesystem;

std::vector<char> RealStream() {
    std::ifstream in(fs::path(ZAN_BENCH_MEDIA_DIR) / "mpegstream" / "h264_aac.ts", std::ios::binary);
    return std::vector<char>(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// The real stream, and a sparse copy: its packets at offset 0 and again
// ending at 4 GiB, zeros between.
class Streams {
public:
    Streams() {
        const std::vector<char> ts = RealStream();
        const fs::path dir = fs::temp_directory_path();
        const std::string tag = std::to_string(std::random_device{}());
        small_ = dir / ("zan_bench_mpeg_small_" + tag + ".ts");
        large_ = dir / ("zan_bench_mpeg_large_" + tag + ".ts");
        std::ofstream(small_, std::ios::binary).write(ts.data(), static_cast<std::streamsize>(ts.size()));
        const uint64_t size = uint64_t{4} << 30;
        {
            std::ofstream out(large_, std::ios::binary);
            out.write(ts.data(), static_cast<std::streamsize>(ts.size()));
        }
        fs::resize_file(large_, size);
        std::fstream out(large_, std::ios::binary | std::ios::in | std::ios::out);
        out.seekp(static_cast<std::streamoff>(size - ts.size()));
        out.write(ts.data(), static_cast<std::streamsize>(ts.size()));
    }
    ~Streams() {
        std::error_code ec;
        fs::remove(small_, ec);
        fs::remove(large_, ec);
    }
    const fs::path& Small() const { return small_; }
    const fs::path& Large() const { return large_; }

private:
    fs::path small_, large_;
};

const Streams& Files() {
    static const Streams streams;
    return streams;
}

std::basic_string<zan_char> Name(const fs::path& p) {
    const std::u16string s = p.u16string();
    return std::basic_string<zan_char>(s.begin(), s.end());
}

void Describe(benchmark::State& state, const fs::path& path) {
    const auto name = Name(path);
    uint64_t reads = 0, bytes = 0;
    for (auto _ : state) {
        auto input = zan::mxpar::OpenFileInput(name.c_str());
        auto engine = zan::mxpar::MpegEngine::Open(*input);
        if (!engine) state.SkipWithError("not read");
        benchmark::DoNotOptimize(engine);
        reads += input->Reads();
        bytes += input->BytesRead();
    }
    const double n = static_cast<double>(state.iterations());
    state.counters["reads/pass"] = static_cast<double>(reads) / n;
    state.counters["bytes/pass"] = static_cast<double>(bytes) / n;
}

void BM_MpegEngineSmall(benchmark::State& state) { Describe(state, Files().Small()); }
void BM_MpegEngineSparse4GiB(benchmark::State& state) { Describe(state, Files().Large()); }

BENCHMARK(BM_MpegEngineSmall)->Name("MpegEngine/SmallTs")->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_MpegEngineSparse4GiB)->Name("MpegEngine/Sparse4GiBTs")->Unit(benchmark::kMicrosecond);

}  // namespace
