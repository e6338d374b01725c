// Files per second through the exports over a folder of small WAV files,
// on one thread and on several (each call on its own file). The folder is
// made in the temporary directory and removed at exit; ZAN_BENCH_FILES sets
// the number of files (default 2000).
#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <vector>

#include "zanMediaInfo.h"

namespace {

namespace fs = std::filesystem;

// Returns a complete 1644-byte file: a 44-byte header followed by 1600 bytes of samples. The two
// lambdas store numbers low byte first at fixed offsets, the byte order RIFF uses.
std::vector<char> WavBytes() {
    // 8000 Hz mono 16-bit, 0.1 s of silence.
    const uint32_t dataSize = 1600;
    // The zero fill already is the silence, so only header fields are written below.
    std::vector<char> out(44 + dataSize, 0);
    auto put32 = [&](size_t at, uint32_t v) { for (int i = 0; i < 4; ++i) out[at + i] = static_cast<char>(v >> (8 * i)); };
    auto put16 = [&](size_t at, uint16_t v) { out[at] = static_cast<char>(v); out[at + 1] = static_cast<char>(v >> 8); };
    std::memcpy(&out[0], "RIFF", 4);
    // The RIFF size leaves out the first 8 bytes of the file: 36 + 1600 = 1636.
    put32(4, 36 + dataSize);
    std::memcpy(&out[8], "WAVEfmt ", 8);
    put32(16, 16);
    put16(20, 1);
    put16(22, 1);
    put32(24, 8000);
    // 8000 samples of 2 bytes each make 16000 bytes per second, so 1600 data bytes last 0.1 s.
    // Change the rate, block size and data size together.
    put32(28, 16000);
    put16(32, 2);
    put16(34, 16);
    std::memcpy(&out[36], "data", 4);
    put32(40, dataSize);
    return out;
}

class Folder {
public:
    Folder() {
        const char* env = std::getenv("ZAN_BENCH_FILES");
        // atoi gives 0 for text that is not a number, so such a value, zero or a negative count
        // falls back to 2000.
        const int count = env != nullptr && std::atoi(env) > 0 ? std::atoi(env) : 2000;
        dir_ = fs::temp_directory_path() / ("zan_bench_folder_" + std::to_string(std::random_device{}()));
        fs::create_directories(dir_);
        const std::vector<char> wav = WavBytes();
        for (int i = 0; i < count; ++i) {
            const fs::path path = dir_ / ("clip" + std::to_string(i) + ".wav");
            // The temporary stream closes at the end of this statement, so each file is written
            // out before the next begins.
            std::ofstream(path, std::ios::binary).write(wav.data(), static_cast<std::streamsize>(wav.size()));
            const std::string text = path.string();
            paths_.emplace_back(text.begin(), text.end());  // ASCII
        }
    }
    ~Folder() {
        // With an error code, a failed removal is ignored instead of throwing out of the
        // destructor.
        std::error_code ec;
        fs::remove_all(dir_, ec);
    }
    const std::vector<std::u16string>& Paths() const { return paths_; }

private:
    fs::path dir_;
    std::vector<std::u16string> paths_;
};

// The static is built by the first caller while other benchmark threads wait, so they all share
// one folder.
const Folder& TheFolder() {
    static const Folder folder;
    return folder;
}

const zan_char* Z(const std::u16string& s) { return reinterpret_cast<const zan_char*>(s.c_str()); }

// Each thread takes every n-th file; the rate counts all threads together.
void BM_GetMediaInfo(benchmark::State& state) {
    // Fetched before the timed loop, which keeps the making of the files out of the measurement.
    const auto& paths = TheFolder().Paths();
    int64_t files = 0;
    for (auto _ : state) {
        // With 8 threads, thread 3 takes files 3, 11, 19 and so on; no two threads share an index.
        for (size_t i = static_cast<size_t>(state.thread_index()); i < paths.size();
             i += static_cast<size_t>(state.threads())) {
            IMediaInfo* info = nullptr;
            const int code = zan_GetMediaInfo(Z(paths[i]), &info);
            // SkipWithError does not leave the function, so info is tested again before it is
            // used.
            if (code != 1 || info == nullptr) state.SkipWithError("not read as WAV");
            uint32_t ms = 0;
            if (info != nullptr) {
                info->GetDuration(&ms);
                info->Release();
            }
            benchmark::DoNotOptimize(ms);
            ++files;
        }
    }
    state.SetItemsProcessed(files);
}
// UseRealTime bases the rate on elapsed time, so waiting for the disk counts too.
BENCHMARK(BM_GetMediaInfo)->Name("zan_GetMediaInfo/folder")->UseRealTime()->Threads(1)->Threads(8);

void BM_CheckMediaType(benchmark::State& state) {
    const auto& paths = TheFolder().Paths();
    int64_t files = 0;
    for (auto _ : state) {
        for (size_t i = static_cast<size_t>(state.thread_index()); i < paths.size();
             i += static_cast<size_t>(state.threads())) {
            benchmark::DoNotOptimize(zan_CheckMediaType(Z(paths[i])));
            ++files;
        }
    }
    state.SetItemsProcessed(files);
}
BENCHMARK(BM_CheckMediaType)->Name("zan_CheckMediaType/folder")->UseRealTime()->Threads(1)->Threads(8);

}  // namespace
