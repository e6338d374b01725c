// Files made with ffmpeg and mkvmerge (commands in tests/media/README.md).
// What each file holds is checked against ffprobe by the oracle
// (tests/media/expected.json); these are the parser's own promises on them:
// the timestamp scale, cut files, the request road, the cost of 2 GiB files.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>

#include "unit/mkv/MkvTestSupport.h"
#include "api/MediaInfoRequest.h"
#include "io/CodecIds.h"
#include "io/FileSource.h"
#include "parsers/mkv/Ebml.h"

namespace zan {
namespace {

using namespace zantest::mkv;
namespace fs = std::filesystem;

const fs::path kMedia = zantest::MediaDir() / "mkv";

TEST(MkvRealFiles, TimestampScaleOfTheMkvmergeFile) {
    // mkvmerge --timestamp-scale 100000 stores the duration in units of
    // 100 us: 5250 of them.
    const auto scaled = zantest::Load<MkvParser>(zantest::ReadFile(kMedia / "mkvmerge_scale100000.mkv"));
    EXPECT_EQ(scaled->GetDurationMs(), 525u);
}

TEST(MkvRealFiles, EveryCutOfARealFileEndsCleanly) {
    const std::vector<uint8_t> whole = zantest::ReadFile(kMedia / "mkvmerge_h264_aac.mkv");
    for (size_t n = 0; n < whole.size(); n += 3) {
        const Loaded p = zantest::Load<MkvParser>(std::vector<uint8_t>(whole.begin(), whole.begin() + static_cast<std::ptrdiff_t>(n)));
        EXPECT_LE(p.StreamCount(), 2u);
    }
}

// ---- through the request road ---------------------------------------------------

TEST(MkvDispatch, ExtensionsFallbackAndContentCheck) {
    zantest::TempDir dir;
    auto copy = [&](const char* from, const char* as) {
        const fs::path to = dir / as;
        fs::copy_file(kMedia / from, to, fs::copy_options::overwrite_existing);
        return Utf8ToUtf16(to.string());
    };
    struct Case {
        const char* file;
        const char* as;
        uint32_t streams;
    };
    // By extension, and under extensions of other families (the fallback).
    for (const Case& c : {Case{"vp8_vorbis.webm", "a.webm", 2}, Case{"mkvmerge_mp3_only.mka", "b.mka", 1},
                          Case{"h264_aac.mkv", "c.mkv", 2}, Case{"h264_aac.mkv", "d.avi", 2},
                          Case{"mkvmerge_h264_aac.mkv", "e.mp4", 2}, Case{"vp8_vorbis.webm", "f.wav", 2}}) {
        const std::u16string path = copy(c.file, c.as);
        IMediaInfo* info = nullptr;
        EXPECT_EQ(GetMediaInfo(path.c_str(), &ZAN_IID_IMediaInfo, reinterpret_cast<void**>(&info)),
                  int{MediaMatroska})
            << c.as;
        ASSERT_NE(info, nullptr) << c.as;
        uint32_t count = 0;
        info->GetStreamCount(&count);
        EXPECT_EQ(count, c.streams) << c.as;
        info->Release();
        EXPECT_EQ(CheckMediaType(path.c_str()), int{MediaMatroska}) << c.as;
    }
    EXPECT_EQ(CheckMediaType(copy("hevc_opus.mkv", "movie.xyz").c_str()), int{MediaMatroska});

    // Not Matroska at all under .mkv: the extension's code and no object.
    const fs::path noise = dir / "noise.mkv";
    zantest::WriteFile(noise, std::vector<uint8_t>(4096, 0x41));
    IMediaInfo* info = nullptr;
    EXPECT_EQ(GetMediaInfo(Utf8ToUtf16(noise.string()).c_str(), &ZAN_IID_IMediaInfo, reinterpret_cast<void**>(&info)),
              int{MediaMatroska});
    EXPECT_EQ(info, nullptr);
}

// ---- header cost on a 2 GiB file ------------------------------------------------

struct Child {
    uint32_t id;
    uint64_t start, dataStart, end;
};

// The top-level children of the Segment of a small real file.
std::vector<Child> SegmentChildren(const std::string& bytes, uint64_t* segmentHeader, uint64_t* segmentData) {
    MemorySource memory(bytes.data(), bytes.size());
    SourceHandle handle(&memory);
    ByteView file(handle);
    EbmlHeader h;
    EXPECT_TRUE(ReadEbmlHeader(file, &h));
    file.Skip(h.size);
    *segmentHeader = file.Position();
    EXPECT_TRUE(ReadEbmlHeader(file, &h));
    EXPECT_EQ(h.id, mkv::kSegment);
    EXPECT_EQ(h.length, 12u);  // an 8-byte size, patched below
    *segmentData = file.Position();
    std::vector<Child> children;
    EbmlWalk walk(file.Child(h.size));
    ByteView data = file;
    while (true) {
        const uint64_t start = walk.Position();
        if (!walk.Next(&h, &data)) break;
        children.push_back({h.id, start, data.Begin(), data.End()});
    }
    return children;
}

const Child* FindChild(const std::vector<Child>& children, uint32_t id) {
    for (const Child& c : children) {
        if (c.id == id) return &c;
    }
    return nullptr;
}

// The real headers of a small file, then one Cluster of media data filling
// the file to 2 GiB (a hole), then the file's Tags at the very end; the
// SeekHead is rewritten with the new Tags position (as muxers rewrite it
// when they finish), the Void after it shrunk so nothing else moves.
fs::path MakeTwoGigabyteFile(const zantest::TempDir& dir, const char* source) {
    const std::vector<uint8_t> file = zantest::ReadFile(kMedia / source);
    const std::string bytes(file.begin(), file.end());
    uint64_t segmentHeader = 0, s = 0;
    const std::vector<Child> children = SegmentChildren(bytes, &segmentHeader, &s);
    const Child* seekHead = FindChild(children, mkv::kSeekHead);
    const Child* info = FindChild(children, mkv::kInfo);
    const Child* tracks = FindChild(children, mkv::kTracks);
    const Child* tags = FindChild(children, mkv::kTags);
    const Child* cluster = FindChild(children, mkv::kCluster);
    EXPECT_TRUE(seekHead && info && tracks && tags && cluster);
    if (!(seekHead && info && tracks && tags && cluster)) return {};

    constexpr uint64_t kSize = 2ull << 30;
    const std::string tagBytes = bytes.substr(tags->start, tags->end - tags->start);
    const uint64_t tagsAt = tags->start < cluster->start ? tags->start : kSize - tagBytes.size();
    const uint64_t headEnd = cluster->start;
    std::string head = bytes.substr(0, headEnd);

    // SeekHead and Void in the room of the old SeekHead and whatever
    // follows it up to the next element of interest.
    const uint64_t roomEnd = std::min(info->start, tracks->start);
    const zantest::Bytes newSeekHead = Master(mkv::kSeekHead, Seek(mkv::kInfo, info->start - s),
                                              Seek(mkv::kTracks, tracks->start - s), Seek(mkv::kTags, tagsAt - s));
    const uint64_t room = roomEnd - seekHead->start;
    EXPECT_GE(room, newSeekHead.size() + 9);
    zantest::Bytes rebuilt = newSeekHead;
    rebuilt.Append(Element(0xEC, Size(room - newSeekHead.size() - 9, 8), zantest::Bytes().Zeros(room - newSeekHead.size() - 9)));
    head.replace(seekHead->start, room, reinterpret_cast<const char*>(rebuilt.data()), rebuilt.size());

    // The Segment reaches to the end of the file; the Cluster to the Tags
    // (or to the end when the Tags come before it).
    const zantest::Bytes segmentSize = Size(kSize - s, 8);
    head.replace(segmentHeader + 4, 8, reinterpret_cast<const char*>(segmentSize.data()), 8);
    const uint64_t clusterEnd = tags->start < cluster->start ? kSize : tagsAt;
    const zantest::Bytes clusterHead = Id(mkv::kCluster).Append(Size(clusterEnd - headEnd - 12, 8));
    head.append(reinterpret_cast<const char*>(clusterHead.data()), clusterHead.size());

    std::vector<zantest::TempDir::Part> parts = {{0, std::vector<uint8_t>(head.begin(), head.end())}};
    if (tagsAt >= headEnd) parts.push_back({tagsAt, std::vector<uint8_t>(tagBytes.begin(), tagBytes.end())});
    return dir.WriteSparse("big.mkv", kSize, parts);
}

class MkvHeaderCost : public ::testing::TestWithParam<const char*> {};

TEST_P(MkvHeaderCost, TwoGigabyteFileIsDescribedFromItsHeaders) {
#ifdef _WIN32
    GTEST_SKIP() << "needs a sparse file";
#endif
    zantest::TempDir dir;
    const fs::path path = MakeTwoGigabyteFile(dir, GetParam());
    if (path.empty()) GTEST_SKIP() << "no sparse file";
    const Loaded small = zantest::LoadFile<MkvParser>(kMedia / GetParam());

    FileSource file;
    ASSERT_NE(file.Open(Utf8ToUtf16(path.string())), 0u);
    const auto start = std::chrono::steady_clock::now();
    const Loaded p = LoadFrom(file);
    const auto elapsed = std::chrono::steady_clock::now() - start;
    ASSERT_TRUE(p.ok());
    EXPECT_EQ(p->GetDurationMs(), small->GetDurationMs());
    ASSERT_EQ(p.StreamCount(), 2u);
    EXPECT_EQ(p.CodecName(0), "H.264");
    EXPECT_EQ(p.Format(1).format.audio.samplesPerSec, 44100u);
    EXPECT_EQ(p.Text(KeyArtist), "Test Artist");
    EXPECT_LE(file.SystemReads(), 3u);
    EXPECT_LE(file.SystemBytes(), 64u * 1024);
    EXPECT_LT(elapsed, std::chrono::milliseconds(200));
    std::printf("[ cost     ] %s as 2 GiB: %llu reads, %llu bytes, %lld us\n", GetParam(),
                static_cast<unsigned long long>(file.SystemReads()), static_cast<unsigned long long>(file.SystemBytes()),
                static_cast<long long>(std::chrono::duration_cast<std::chrono::microseconds>(elapsed).count()));
}

INSTANTIATE_TEST_SUITE_P(Layouts, MkvHeaderCost, ::testing::Values("h264_aac.mkv", "mkvmerge_h264_aac.mkv"),
                         [](const auto& info) {
                             std::string name = info.param;
                             for (char& c : name) {
                                 if (c == '.') c = '_';
                             }
                             return name;
                         });

}  // namespace
}  // namespace zan
