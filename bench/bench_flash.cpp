// Parse cost of the FLV parser on 1 GB files (sparse: only the tag headers
// and the first bytes of each tag are written). With metadata the walk
// ends after the first tags; without it every tag header is read.
// Counters: system_reads (reads that reached the OS), parser_reads and
// parser_bytes (what the parser asked its source for), tags in the file.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "BenchSupport.h"
#include "core/ParserFactory.h"
#include "io/FileSource.h"
#include "io/SourceHandle.h"
#include "parsers/flash/FlvParser.h"
#include "parsers/flash/SwfParser.h"

namespace {

// Bounds the file's apparent size; far fewer bytes are actually written.
constexpr uint64_t kFileBytes = 1ull << 30;

// The byte source between the parser and the file, counting what the
// parser asks for.
class CountingSource final : public zan::ByteSource {
public:
    // Borrows the inner source, which must outlive this object.
    explicit CountingSource(zan::ByteSource& inner) : inner_(inner) {}
    uint64_t GetSize() override { return inner_.GetSize(); }
    uint32_t Read(void* buffer, uint32_t count, uint32_t* got) override {
        // Counted before the call, so failed reads are included. Bytes are added only on success,
        // when the inner source has filled in the count.
        ++reads;
        const uint32_t ok = inner_.Read(buffer, count, got);
        if (ok) bytes += *got;
        return ok;
    }
    uint32_t Seek(int64_t offset, uint32_t origin) override { return inner_.Seek(offset, origin); }
    uint64_t reads = 0;
    uint64_t bytes = 0;

private:
    zan::ByteSource& inner_;
};

// The tag count includes the metadata tag when there is one.
struct BenchFile {
    std::string path;
    uint64_t tags = 0;
};

void Put(std::ofstream& out, std::initializer_list<uint8_t> bytes) {
    for (uint8_t b : bytes) out.put(static_cast<char>(b));
}
// Keeps the low 24 bits; a caller with a larger value has to store the upper byte itself, as the
// timestamp code in MakeFlv does.
void PutBE24(std::ofstream& out, uint32_t v) { Put(out, {uint8_t(v >> 16), uint8_t(v >> 8), uint8_t(v)}); }
void PutBE32(std::ofstream& out, uint32_t v) { Put(out, {uint8_t(v >> 24), uint8_t(v >> 16), uint8_t(v >> 8), uint8_t(v)}); }

// onMetaData with duration, width, height and frame rate.
std::vector<uint8_t> Metadata(double seconds) {
    std::vector<uint8_t> b;
    auto text = [&](const char* t) {
        for (const char* c = t; *c != 0; ++c) b.push_back(static_cast<uint8_t>(*c));
    };
    // Appends one named number: a two-byte key length, the key, a type byte of 0 and the double.
    // The high length byte is fixed at 0, so keys must stay below 256 characters.
    auto number = [&](const char* key, double v) {
        b.push_back(0);
        b.push_back(static_cast<uint8_t>(std::strlen(key)));
        text(key);
        b.push_back(0);
        uint64_t bits = 0;
        std::memcpy(&bits, &v, 8);
        // Shifting from the top byte down gives big-endian order whatever the byte order of the
        // host.
        for (int s = 56; s >= 0; s -= 8) b.push_back(static_cast<uint8_t>(bits >> s));
    };
    b.push_back(2);
    b.push_back(0);
    // Low byte of the name's length, which must match the ten characters of onMetaData.
    b.push_back(10);
    text("onMetaData");
    // The last byte is the entry count and has to follow the number of calls below.
    for (uint8_t v : {8, 0, 0, 0, 4}) b.push_back(v);
    number("duration", seconds);
    number("width", 640);
    number("height", 480);
    number("framerate", 25);
    // An empty key followed by the end marker closes the list.
    for (uint8_t v : {0, 0, 9}) b.push_back(v);
    return b;
}

// A video tag of videoBytes (Sorenson 640x480 key frame header first) and
// an audio tag of 400 bytes (MP3) every 40 ms, up to 1 GB.
BenchFile MakeFlv(const char* name, bool withMetadata, uint32_t videoBytes) {
    static const zanbench::BenchDir dir("zan_bench_flash_");
    BenchFile f;
    f.path = (dir.path / name).string();
    std::ofstream out(f.path, std::ios::binary);
    Put(out, {'F', 'L', 'V', 1, 5});
    PutBE32(out, 9);
    PutBE32(out, 0);
    // Nine header bytes plus the four-byte zero size that precedes the first tag.
    uint64_t pos = 13;
    // Writes an 11-byte tag header and the first body bytes, then seeks over the rest of the body
    // to put the tag's total size after it. The skipped range reads back as zeros and takes no
    // space where the file system supports holes. head must not be longer than size, or the
    // trailing size would overwrite it.
    auto tag = [&](uint8_t type, uint32_t ts, const std::vector<uint8_t>& head, uint32_t size) {
        out.seekp(static_cast<std::streamoff>(pos));
        Put(out, {type});
        PutBE24(out, size);
        PutBE24(out, ts & 0xFFFFFF);
        // The timestamp's upper byte comes after its lower 24 bits. It would first be nonzero at
        // 16777216 ms; the 4000-byte files end at 9695120 ms.
        Put(out, {uint8_t(ts >> 24), 0, 0, 0});
        out.write(reinterpret_cast<const char*>(head.data()), static_cast<std::streamsize>(head.size()));
        pos += 11 + size;
        out.seekp(static_cast<std::streamoff>(pos));
        PutBE32(out, 11 + size);
        pos += 4;
        ++f.tags;
    };
    // The 30 bytes are two tags' overhead, each with an 11-byte header and a 4-byte trailing size.
    // With 4000-byte video tags a pair takes 4430 bytes, so 242379 pairs fit.
    const uint64_t frames = kFileBytes / (videoBytes + 400 + 30);
    if (withMetadata) {
        // One pair lasts 40 ms, so 242379 pairs give 9695.16 seconds.
        const std::vector<uint8_t> meta = Metadata(static_cast<double>(frames) * 0.04);
        tag(18, 0, meta, static_cast<uint32_t>(meta.size()));
    }
    const std::vector<uint8_t> video = {0x12, 0x00, 0x00, 0x80, 0x00, 0x81, 0x40, 0x00, 0xF0, 0x00};  // 640x480
    const std::vector<uint8_t> audio = {0x2F};
    for (uint64_t i = 0; i < frames; ++i) {
        const uint32_t ts = static_cast<uint32_t>(i * 40);
        tag(9, ts, video, videoBytes);
        tag(8, ts, audio, 400);
    }
    out.seekp(static_cast<std::streamoff>(pos - 1));
    out.put(0);
    return f;
}

// Built once and kept for the whole run, like the two below, since writing hundreds of thousands
// of tags is slow.
const BenchFile& FlvWithMetadata() {
    static const BenchFile f = MakeFlv("meta.flv", true, 4000);
    return f;
}
const BenchFile& FlvWithoutMetadata() {
    static const BenchFile f = MakeFlv("nometa.flv", false, 4000);
    return f;
}
// Nearly the same file size with 21382 tags instead of 484758, which separates the cost per tag
// from the cost per byte.
const BenchFile& FlvWithoutMetadataLargeTags() {
    static const BenchFile f = MakeFlv("nometa_large.flv", false, 100000);
    return f;
}

std::u16string Wide(const std::string& s) { return std::u16string(s.begin(), s.end()); }

// Each iteration builds a new chain of file source, counter, handle and parser, where each one
// points at the one before. Declaration order matters, because destruction runs backwards and
// takes the parser down first.
template <class Parser>
void ParseFile(benchmark::State& state, const BenchFile& file) {
    const std::u16string path = Wide(file.path);
    uint64_t systemReads = 0, reads = 0, bytes = 0;
    uint32_t duration = 0;
    for (auto _ : state) {
        zan::FileSource source;
        if (source.Open(path) == 0) {
            state.SkipWithError("cannot open");
            return;
        }
        CountingSource counting(source);
        zan::SourceHandle handle(&counting);
        std::unique_ptr<zan::MediaParser> parser(zan::MakeParser<Parser>(&handle, path.c_str()));
        if (!parser || static_cast<int32_t>(parser->Load()) < 0) {
            state.SkipWithError("parse failed");
            return;
        }
        parser->GetDuration(&duration);
        // Both levels are sampled after the same parse: reads that reached the system, and
        // requests the parser made. These are values of the last iteration, not sums.
        systemReads = source.SystemReads();
        reads = counting.reads;
        bytes = counting.bytes;
    }
    state.counters["system_reads"] = static_cast<double>(systemReads);
    state.counters["parser_reads"] = static_cast<double>(reads);
    state.counters["parser_bytes"] = static_cast<double>(bytes);
    state.counters["tags"] = static_cast<double>(file.tags);
    // Should agree between the metadata and tag-walk runs to within about a frame, so a wrong
    // result shows up next to the timing.
    state.counters["duration_ms"] = duration;
}

void BM_FlvWithMetadata1GB(benchmark::State& state) { ParseFile<zan::FlvParser>(state, FlvWithMetadata()); }
void BM_FlvWithoutMetadata1GB(benchmark::State& state) { ParseFile<zan::FlvParser>(state, FlvWithoutMetadata()); }
void BM_FlvWithoutMetadataLargeTags1GB(benchmark::State& state) {
    ParseFile<zan::FlvParser>(state, FlvWithoutMetadataLargeTags());
}

}  // namespace

// Shown in microseconds because the duration is available from the first tag. The two runs without
// metadata use milliseconds, as they go through the whole file.
BENCHMARK(BM_FlvWithMetadata1GB)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_FlvWithoutMetadata1GB)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FlvWithoutMetadataLargeTags1GB)->Unit(benchmark::kMillisecond);
