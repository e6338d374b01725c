// Parse cost of the ADTS AAC and MPEG audio parsers on 100 MB files made
// by repeating one real frame: the AAC walk touches every frame header, the
// MPEG audio parser reads one window at the start and a few bytes around it.
// Counters: system_reads (reads that reached the OS, per parse), frames in
// the file, and reads per frame.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "BenchSupport.h"
#include "core/ParserFactory.h"
#include "io/FileSource.h"
#include "io/SourceHandle.h"
#include "parsers/audio/AacParser.h"
#include "parsers/audio/Mp3Parser.h"

namespace {

// Frame 41 of an ffmpeg ADTS AAC stream (LC, 44100 Hz, mono, 101 bytes) and
// frame 21 of a lame MP3 (MPEG-1 Layer III, 64 kbit/s, 44100 Hz, mono,
// padded, 209 bytes).
constexpr uint8_t kAacFrame[] = {
    0xFF, 0xF1, 0x50, 0x40, 0x0C, 0xBF, 0xFC, 0x01, 0x14, 0x32, 0x8B, 0x3A, 0x11, 0x0E, 0x8C, 0x45,
    0xA1, 0x10, 0xE8, 0x84, 0x2D, 0xE7, 0xCF, 0xFF, 0xDA, 0xFC, 0xFF, 0xEB, 0xFF, 0x7B, 0xD6, 0xB8,
    0xBD, 0x55, 0xDA, 0xEF, 0x12, 0xA3, 0xA9, 0x54, 0x21, 0x61, 0xAE, 0x8A, 0x11, 0x81, 0x15, 0x14,
    0x51, 0x41, 0xA8, 0xA2, 0x83, 0x1A, 0x83, 0x03, 0x04, 0x99, 0x7F, 0x46, 0xEF, 0xCF, 0x05, 0xAD,
    0x37, 0x99, 0xD3, 0x31, 0x82, 0x5F, 0xA6, 0x11, 0x84, 0x81, 0x01, 0x93, 0x68, 0x32, 0xC5, 0x3D,
    0x7D, 0xF9, 0xB6, 0x23, 0xF2, 0x25, 0x08, 0xCF, 0x85, 0xE5, 0x06, 0x1A, 0xE6, 0x8D, 0xD6, 0x56,
    0x94, 0xC7, 0x78, 0xD7, 0x80,
};
// The array must hold exactly one whole frame, so that each copy's successor starts where its
// header says. Here 144 * 64000 / 44100 rounds down to 208, and the padding byte makes 209.
constexpr uint8_t kMp3Frame[] = {
    0xFF, 0xFB, 0x52, 0xC4, 0xF1, 0x83, 0xC8, 0x28, 0x25, 0x14, 0x0E, 0xFF, 0x82, 0x42, 0x28, 0x2C,
    0x21, 0x01, 0xFF, 0x0C, 0xD9, 0x4E, 0xB6, 0x53, 0x8C, 0xE2, 0x67, 0x8C, 0x17, 0x71, 0x4C, 0x45,
    0xC8, 0x0C, 0x39, 0x41, 0x00, 0x01, 0x0A, 0x0D, 0x34, 0x58, 0x32, 0x57, 0x6E, 0xC8, 0xF1, 0xA2,
    0xC5, 0x58, 0x27, 0x53, 0x5C, 0x62, 0x91, 0x33, 0xC3, 0xDB, 0x73, 0xB9, 0x50, 0xF9, 0xAE, 0xC7,
    0x9B, 0x9F, 0xA0, 0xA1, 0x21, 0xD5, 0x02, 0x14, 0x20, 0x84, 0x99, 0x87, 0x9F, 0x7A, 0xE8, 0x32,
    0x2C, 0x79, 0x29, 0x19, 0x4C, 0x58, 0x20, 0xB0, 0xC6, 0xA2, 0x4D, 0x54, 0x55, 0xC7, 0xB4, 0x2F,
    0x6A, 0xE3, 0x50, 0xA6, 0xE0, 0x02, 0xA2, 0x82, 0x84, 0x99, 0x30, 0xF0, 0x75, 0x30, 0x24, 0xC4,
    0x30, 0x3D, 0x51, 0x31, 0x6A, 0x9A, 0x30, 0x3F, 0x47, 0xF9, 0x31, 0xAA, 0x3D, 0x6D, 0x31, 0xA2,
    0xC7, 0xE5, 0x30, 0x50, 0x82, 0x8A, 0x37, 0x8D, 0x14, 0xDA, 0x28, 0xD3, 0x81, 0x11, 0x0E, 0x46,
    0x61, 0x35, 0xF8, 0x34, 0x78, 0xA0, 0x9E, 0x6F, 0x24, 0x8E, 0x93, 0x00, 0xB5, 0xBF, 0xF6, 0xFF,
    0xF4, 0xFF, 0xDB, 0xFA, 0xD5, 0xFF, 0xD9, 0xFF, 0xA7, 0xFF, 0x47, 0xFF, 0xFE, 0x80, 0x25, 0x15,
    0x32, 0xCC, 0x86, 0x34, 0x00, 0x73, 0x36, 0x34, 0x82, 0x3A, 0xD0, 0xE9, 0x31, 0x89, 0x42, 0xF8,
    0x3A, 0x06, 0x98, 0x5A, 0x39, 0xC6, 0xC2, 0xB4, 0x28, 0x2F, 0xD4, 0xE5, 0x54, 0x44, 0xCB, 0x75,
    0x8C,
};
// An upper limit: files are filled with whole chunks and end a little below it.
constexpr uint64_t kFileBytes = 100ull << 20;

struct BenchFile {
    std::string path;
    uint64_t frames = 0;
};

// Builds a chunk of whole frames just under 1 MiB and writes it as often as it fits. For the
// 101-byte AAC frame a chunk holds 10381 frames, or 1048481 bytes, and 100 chunks fit, giving
// 1038100 frames. The 209-byte MP3 frame gives 5017 per chunk and 501700 in all.
BenchFile MakeFile(const char* name, const uint8_t* frame, size_t frameSize) {
    // Static, so both files share one folder that lasts until the program exits. Their names must
    // therefore differ.
    static const zanbench::BenchDir benchDir("zan_bench_audio_");
    const std::filesystem::path& dir = benchDir.path;
    BenchFile f;
    f.path = (dir / name).string();
    std::vector<uint8_t> chunk;
    const size_t perChunk = (1u << 20) / frameSize;
    for (size_t i = 0; i < perChunk; ++i) chunk.insert(chunk.end(), frame, frame + frameSize);
    std::ofstream out(f.path, std::ios::binary);
    uint64_t written = 0;
    // Tests the size after the next chunk, so no frame is ever cut at the end of the file.
    while (written + chunk.size() <= kFileBytes) {
        out.write(reinterpret_cast<const char*>(chunk.data()), static_cast<std::streamsize>(chunk.size()));
        written += chunk.size();
        f.frames += perChunk;
    }
    return f;
}

// Made on first use and then kept: the library may call a benchmark function several times while
// it settles the iteration count, and the file should be written once. A benchmark that is
// filtered out costs no disk space.
const BenchFile& AacFile() {
    static const BenchFile f = MakeFile("big.aac", kAacFrame, sizeof kAacFrame);
    return f;
}

const BenchFile& Mp3File() {
    static const BenchFile f = MakeFile("big.mp3", kMp3Frame, sizeof kMp3Frame);
    return f;
}

// Widens one byte to one unit, which suits ASCII paths only.
std::u16string Wide(const std::string& s) { return std::u16string(s.begin(), s.end()); }

// Times the whole road of one parse: open, construct, Load, GetDuration and teardown. Source,
// handle and parser are new in each iteration, so no state inside them carries over, though the
// system's file cache stays warm. They are destroyed in reverse order, the parser before the
// handle it was given.
template <class Parser>
void ParseFile(benchmark::State& state, const BenchFile& file) {
    const std::u16string path = Wide(file.path);
    uint64_t reads = 0;
    uint32_t duration = 0;
    for (auto _ : state) {
        zan::FileSource source;
        if (source.Open(path) == 0) {
            // SkipWithError does not leave the loop by itself, so the return is needed. It also
            // skips the counters, which would have no meaning.
            state.SkipWithError("cannot open");
            return;
        }
        zan::SourceHandle handle(&source);
        std::unique_ptr<zan::MediaParser> parser(zan::MakeParser<Parser>(&handle, path.c_str()));
        // Load returns an HRESULT-style value, where a negative number means failure.
        if (!parser || static_cast<int32_t>(parser->Load()) < 0) {
            state.SkipWithError("parse failed");
            return;
        }
        parser->GetDuration(&duration);
        // Overwritten rather than summed, so the counter shows the reads of the last iteration
        // alone. Taken after GetDuration, it includes any reads that call makes.
        reads = source.SystemReads();
        benchmark::DoNotOptimize(duration);
    }
    state.counters["system_reads"] = static_cast<double>(reads);
    state.counters["frames"] = static_cast<double>(file.frames);
    // The divisor is the frame count of the generated file, not a number reported by the parser.
    state.counters["reads_per_frame"] = static_cast<double>(reads) / static_cast<double>(file.frames);
    // Lets a reader of the results check that the parser still finds the same length when its
    // speed changes.
    state.counters["duration_ms"] = duration;
}

void BM_AacParse100MB(benchmark::State& state) { ParseFile<zan::AacParser>(state, AacFile()); }
void BM_Mp3Parse100MB(benchmark::State& state) { ParseFile<zan::Mp3Parser>(state, Mp3File()); }

// Runs the detector alone, with no parser built. The first call to Mp3File may write the file,
// which happens before the loop and so is not timed.
void BM_DetectMpegAudio100MB(benchmark::State& state) {
    const std::u16string path = Wide(Mp3File().path);
    uint64_t reads = 0;
    for (auto _ : state) {
        zan::FileSource source;
        source.Open(path);
        zan::SourceHandle handle(&source);
        benchmark::DoNotOptimize(zan::DetectMpegAudio(handle, path.c_str()));
        reads = source.SystemReads();
    }
    state.counters["system_reads"] = static_cast<double>(reads);
}

// The AAC counterpart on the file of the AAC parse, so detection can be compared with the full
// walk.
void BM_DetectAac100MB(benchmark::State& state) {
    const std::u16string path = Wide(AacFile().path);
    uint64_t reads = 0;
    for (auto _ : state) {
        zan::FileSource source;
        source.Open(path);
        zan::SourceHandle handle(&source);
        benchmark::DoNotOptimize(zan::DetectAac(handle, path.c_str()));
        reads = source.SystemReads();
    }
    state.counters["system_reads"] = static_cast<double>(reads);
}

}  // namespace

// The unit follows the expected cost: this walk visits over a million frame headers, while the
// three below are shown in microseconds.
BENCHMARK(BM_AacParse100MB)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Mp3Parse100MB)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_DetectMpegAudio100MB)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_DetectAac100MB)->Unit(benchmark::kMicrosecond);
