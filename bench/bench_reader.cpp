// What describing a file through a host's reader costs in round trips:
// for every family (media type) of tests/media, the reader calls and the
// bytes they return per file, and the time of a description, with the
// files read from memory ("Remote/<type>") and as the head of a 4 GiB
// sparse file, read with pread ("Sparse4G/<type>"). An MP4 whose movie
// header follows its media data keeps that header at the end of the large
// file, after a media data box that fills it, so the index really is 4 GiB
// away from the start.
//
// Counters per family: files, calls (reader calls per file, mean), max
// (the most for one file), KiB (returned per file, mean), maxKiB, and
// described (files that gave an object). ZAN_BENCH_MEDIA_DIR is the
// folder; ZAN_BENCH_FIRST_READ sets the first read's size.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <map>
#include <string>
#include <vector>

#include "BenchSupport.h"
#include "common/MediaFiles.h"
#include "zanMediaInfo.h"

namespace {

namespace fs = std::filesystem;

constexpr uint64_t kLarge = uint64_t{4} << 30;

// A reader over bytes in memory or a file (pread), counting its calls.
struct CountingReader {
    const std::vector<uint8_t>* bytes = nullptr;
    int fd = -1;
    uint64_t size = 0;
    uint64_t calls = 0;
    uint64_t returned = 0;

    static int32_t ZAN_STDCALL ReadAt(void* context, uint64_t offset, void* buffer, uint32_t count) {
        auto* self = static_cast<CountingReader*>(context);
        ++self->calls;
        int64_t got;
        if (self->bytes != nullptr) {
            got = offset >= self->size ? 0 : static_cast<int64_t>(std::min<uint64_t>(count, self->size - offset));
            if (got > 0) std::memcpy(buffer, self->bytes->data() + offset, static_cast<size_t>(got));
        } else {
            got = ::pread(self->fd, buffer, count, static_cast<off_t>(offset));
        }
        if (got < 0) return -1;
        self->returned += static_cast<uint64_t>(got);
        return static_cast<int32_t>(got);
    }
};

uint32_t FirstRead() {
    const char* env = std::getenv("ZAN_BENCH_FIRST_READ");
    return env != nullptr ? static_cast<uint32_t>(std::strtoul(env, nullptr, 0)) : 0;
}

// One description through the reader; true when an object came back.
bool Describe(CountingReader& counting, const std::u16string& name, std::string& buffer) {
    ZanReader reader{};
    reader.structSize = sizeof reader;
    reader.firstRead = FirstRead();
    reader.context = &counting;
    reader.size = counting.size;
    reader.readAt = &CountingReader::ReadAt;
    reader.name = reinterpret_cast<const zan_char*>(name.c_str());
    reader.modified = ZAN_READER_NO_TIME;
    uint32_t length = 0;
    zan_DescribeJsonFromReader(&reader, buffer.data(), static_cast<uint32_t>(buffer.size()), &length);
    return std::string_view(buffer.data(), length).find("\"has_info\":true") != std::string_view::npos;
}

std::string TypeName(int code) {
    switch (code) {
#define ZAN_BENCH_TYPE(name, value, text) \
    case value: return #name;
        ZAN_MEDIA_TYPES(ZAN_BENCH_TYPE)
#undef ZAN_BENCH_TYPE
    }
    return "not_recognised";
}

struct MediaFile {
    fs::path path;
    std::u16string name;
    std::vector<uint8_t> bytes;
};

// The media type each file's path gives, and the files of each.
const std::map<std::string, std::vector<MediaFile>>& Families() {
    static const std::map<std::string, std::vector<MediaFile>> families = [] {
        std::map<std::string, std::vector<MediaFile>> out;
        const char* dir = std::getenv("ZAN_BENCH_MEDIA_DIR");
        for (const fs::path& p : zantest::MediaFiles(dir != nullptr ? dir : ZAN_BENCH_MEDIA_DIR)) {
            const std::u16string path = p.u16string();
            IMediaInfo* media = nullptr;
            const int code = zan_GetMediaInfo(reinterpret_cast<const zan_char*>(path.c_str()), &media);
            if (media != nullptr) media->Release();
            out[TypeName(code)].push_back(MediaFile{p, p.filename().u16string(), zantest::ReadBytes(p)});
        }
        return out;
    }();
    return families;
}

uint32_t Be32(const uint8_t* p) { return (uint32_t{p[0]} << 24) | (p[1] << 16) | (p[2] << 8) | p[3]; }

// The top-level boxes of an MP4 file: where the movie header starts, when
// it comes after the media data (0 otherwise).
size_t MovieHeaderAfterMedia(const std::vector<uint8_t>& b, size_t* mediaAt) {
    size_t at = 0;
    *mediaAt = SIZE_MAX;
    while (at + 8 <= b.size()) {
        uint64_t size = Be32(&b[at]);
        if (size == 1 && at + 16 <= b.size()) size = (uint64_t{Be32(&b[at + 8])} << 32) | Be32(&b[at + 12]);
        if (size < 8 || at + size > b.size()) return 0;
        if (std::memcmp(&b[at + 4], "mdat", 4) == 0 && *mediaAt == SIZE_MAX) *mediaAt = at;
        if (std::memcmp(&b[at + 4], "moov", 4) == 0) return *mediaAt != SIZE_MAX ? at : 0;
        at += static_cast<size_t>(size);
    }
    return 0;
}

uint32_t Le32(const uint8_t* p) { return p[0] | (p[1] << 8) | (p[2] << 16) | (uint32_t{p[3]} << 24); }

// A ZIP package: where its central directory starts (0 when it is not one).
size_t CentralDirectory(const std::vector<uint8_t>& b) {
    if (b.size() < 26 || std::memcmp(b.data(), "PK\3\4", 4) != 0) return 0;
    const size_t end = b.size() - 22;
    if (std::memcmp(&b[end], "PK\5\6", 4) != 0) return 0;
    const size_t at = Le32(&b[end + 16]);
    return at < end ? at : 0;
}

bool WriteAll(int fd, const uint8_t* data, size_t n, uint64_t at) {
    return ::pwrite(fd, data, n, static_cast<off_t>(at)) == static_cast<ssize_t>(n);
}

// A 4 GiB sparse file: the file at its head and zeros after it. An MP4
// with the movie header last keeps what precedes its media data, a media
// data box that fills the file, and the movie header at its very end; a
// ZIP package its entries at the head and its central directory at the end.
int LargeFile(const MediaFile& f, const fs::path& path) {
    const int fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_TRUNC, 0600);
    if (fd < 0) return -1;
    size_t mediaAt = 0;
    const size_t moov = MovieHeaderAfterMedia(f.bytes, &mediaAt);
    const size_t directory = CentralDirectory(f.bytes);
    bool ok;
    if (directory != 0) {
        std::vector<uint8_t> tail(f.bytes.begin() + static_cast<std::ptrdiff_t>(directory), f.bytes.end());
        const uint64_t moved = kLarge - tail.size();
        for (int i = 0; i < 4; ++i) tail[tail.size() - 22 + 16 + i] = static_cast<uint8_t>(moved >> (8 * i));
        ok = WriteAll(fd, f.bytes.data(), directory, 0) && ::ftruncate(fd, static_cast<off_t>(kLarge)) == 0 &&
             WriteAll(fd, tail.data(), tail.size(), moved);
    } else if (moov != 0) {
        std::vector<uint8_t> head(f.bytes.begin(), f.bytes.begin() + static_cast<std::ptrdiff_t>(mediaAt));
        const size_t tail = f.bytes.size() - moov;
        const uint64_t mediaSize = kLarge - tail - mediaAt;
        const uint8_t box[16] = {0, 0, 0, 1, 'm', 'd', 'a', 't',
                                 static_cast<uint8_t>(mediaSize >> 56), static_cast<uint8_t>(mediaSize >> 48),
                                 static_cast<uint8_t>(mediaSize >> 40), static_cast<uint8_t>(mediaSize >> 32),
                                 static_cast<uint8_t>(mediaSize >> 24), static_cast<uint8_t>(mediaSize >> 16),
                                 static_cast<uint8_t>(mediaSize >> 8), static_cast<uint8_t>(mediaSize)};
        head.insert(head.end(), box, box + 16);
        ok = ::pwrite(fd, head.data(), head.size(), 0) == static_cast<ssize_t>(head.size()) &&
             ::ftruncate(fd, static_cast<off_t>(kLarge)) == 0 &&
             ::pwrite(fd, f.bytes.data() + moov, tail, static_cast<off_t>(kLarge - tail)) ==
                 static_cast<ssize_t>(tail);
    } else {
        ok = ::pwrite(fd, f.bytes.data(), f.bytes.size(), 0) == static_cast<ssize_t>(f.bytes.size()) &&
             ::ftruncate(fd, static_cast<off_t>(kLarge)) == 0;
    }
    if (!ok) {
        ::close(fd);
        return -1;
    }
    return fd;
}

struct Tally {
    uint64_t files = 0, described = 0, calls = 0, maxCalls = 0, bytes = 0, maxBytes = 0;
    void Add(const CountingReader& r, bool objectCame) {
        ++files;
        described += objectCame ? 1 : 0;
        calls += r.calls;
        maxCalls = std::max(maxCalls, r.calls);
        bytes += r.returned;
        maxBytes = std::max(maxBytes, r.returned);
    }
    void Report(benchmark::State& state) const {
        state.counters["files"] = static_cast<double>(files);
        state.counters["described"] = static_cast<double>(described);
        state.counters["calls"] = files != 0 ? static_cast<double>(calls) / files : 0;
        state.counters["max"] = static_cast<double>(maxCalls);
        state.counters["KiB"] = files != 0 ? static_cast<double>(bytes) / files / 1024 : 0;
        state.counters["maxKiB"] = static_cast<double>(maxBytes) / 1024;
    }
};

void Remote(benchmark::State& state, const std::vector<MediaFile>* files) {
    std::string buffer(16u << 20, '\0');
    Tally tally;
    for (auto _ : state) {
        tally = Tally{};
        for (const MediaFile& f : *files) {
            CountingReader r;
            r.bytes = &f.bytes;
            r.size = f.bytes.size();
            tally.Add(r, Describe(r, f.name, buffer));
        }
    }
    tally.Report(state);
}

void Sparse(benchmark::State& state, const std::vector<MediaFile>* files) {
    static const zanbench::BenchDir dir("zan_bench_reader_");
    std::string buffer(16u << 20, '\0');
    std::vector<int> fds;
    for (const MediaFile& f : *files) {
        const int fd = LargeFile(f, dir.path / ("large" + std::to_string(fds.size()) + f.path.extension().string()));
        if (fd < 0) {
            for (int open : fds) ::close(open);
            state.SkipWithError("no sparse files here");
            return;
        }
        fds.push_back(fd);
    }
    Tally tally;
    for (auto _ : state) {
        tally = Tally{};
        for (size_t i = 0; i < files->size(); ++i) {
            CountingReader r;
            r.fd = fds[i];
            r.size = kLarge;
            tally.Add(r, Describe(r, (*files)[i].name, buffer));
        }
    }
    tally.Report(state);
    for (int fd : fds) ::close(fd);
    std::error_code ec;
    for (const auto& entry : fs::directory_iterator(dir.path, ec)) fs::remove(entry.path(), ec);
}

const int kRegistered = [] {
    for (const auto& [type, files] : Families()) {
        benchmark::RegisterBenchmark(("Remote/" + type).c_str(), &Remote, &files)->Unit(benchmark::kMicrosecond);
        benchmark::RegisterBenchmark(("Sparse4G/" + type).c_str(), &Sparse, &files)->Unit(benchmark::kMicrosecond);
    }
    return 0;
}();

}  // namespace
