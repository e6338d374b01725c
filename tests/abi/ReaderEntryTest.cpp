// The reader exports as a host calls them: for every file of tests/media,
// handed over as a reader named like the file, the same code, object and
// JSON description as from its path (but for the path and the time), in
// reads that never ask a byte twice and take one call for a file that
// fits the first read; a reader without a name described by its content;
// unusable and failing readers refused with their reasons.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <cctype>
#include <string>
#include <vector>

#include "abi/AbiSupport.h"
#include "common/MediaFiles.h"
#include "common/TestReaders.h"

namespace zantest {
namespace {

using Json = nlohmann::json;
using Data = std::vector<uint8_t>;

std::string PathJson(const Utf16Path& path) {
    uint32_t length = 0;
    zan_DescribeJson(path.z(), nullptr, 0, &length);
    std::string text(length + 1, '\0');
    zan_DescribeJson(path.z(), text.data(), static_cast<uint32_t>(text.size()), &length);
    text.resize(length);
    return text;
}

struct ReaderJson {
    int code = 0;
    std::string json;
};

// The description in one call into a buffer large enough for every test
// file (the second call a too small buffer needs is tested on its own).
ReaderJson DescribeReader(const ZanReader* reader) {
    std::string text(8u << 20, '\0');
    uint32_t length = 0;
    ReaderJson d;
    d.code = zan_DescribeJsonFromReader(reader, text.data(), static_cast<uint32_t>(text.size()), &length);
    text.resize(length);
    d.json = text;
    return d;
}

// The description without what only the path road knows.
Json WithoutPathAndTime(const std::string& text) {
    Json j = Json::parse(text);
    j.erase("path");
    j.erase("mtime");
    return j;
}

std::u16string FileName(const fs::path& p) { return p.filename().u16string(); }

class ReaderFiles : public ::testing::TestWithParam<fs::path> {};

TEST_P(ReaderFiles, SameAnswersAsThePathInFewReads) {
    const fs::path& file = GetParam();
    const Utf16Path path(file);
    const std::vector<uint8_t> bytes = ReadBytes(file);

    MemoryReader described(bytes, FileName(file));
    const ReaderJson fromReader = DescribeReader(described.Get());
    const std::string fromPath = PathJson(path);
    EXPECT_EQ(WithoutPathAndTime(fromReader.json), WithoutPathAndTime(fromPath));
    EXPECT_EQ(Json::parse(fromReader.json)["path"], Utf8(FileName(file)));
    EXPECT_TRUE(described.NoByteAskedTwice());
    if (bytes.size() <= ZAN_READER_FIRST_READ) {
        EXPECT_EQ(described.calls.size(), bytes.empty() ? 0u : 1u) << "a file within the first read";
    }

    IMediaInfo* media = nullptr;
    const int code = zan_GetMediaInfo(path.z(), &media);
    LastRef<IMediaInfo> fromFile(media);
    MemoryReader opened(bytes, FileName(file));
    void* object = nullptr;
    EXPECT_EQ(zan_GetMediaInfoFromReader(opened.Get(), &ZAN_IID_IMediaInfo, &object), code);
    EXPECT_EQ(fromReader.code, code);
    LastRef<IMediaInfo> fromHost(static_cast<IMediaInfo*>(object));
    ASSERT_EQ(object != nullptr, media != nullptr);

    MemoryReader checked(bytes, FileName(file));
    EXPECT_EQ(zan_CheckMediaTypeFromReader(checked.Get()), zan_CheckMediaType(path.z()));
}

INSTANTIATE_TEST_SUITE_P(Media, ReaderFiles, ::testing::ValuesIn(MediaFiles(ZAN_TEST_MEDIA_DIR)),
                         [](const auto& info) {
                             std::string name = info.param.filename().string();
                             for (char& c : name) {
                                 if (!std::isalnum(static_cast<unsigned char>(c))) c = '_';
                             }
                             return name;
                         });

Data MediaBytes(const char* name) { return ReadBytes(fs::path(ZAN_TEST_MEDIA_DIR) / name); }

// Without a name the content decides, as the type check's detectors do
// (which know no picture by its content alone: a picture needs its name).
TEST(ReaderEntry, WithoutANameTheContentDecides) {
    struct Case {
        const char* file;
        int code;
    };
    for (const Case& c : {Case{"sample.wav", 1}, Case{"mpegstream/h264_aac.ts", 513}, Case{"mkv/vp8_vorbis.webm", 520},
                          Case{"id3v24_cover.mp3", 9}, Case{"mp4/tags_cover.m4a", 4}}) {
        MemoryReader r(MediaBytes(c.file));
        void* object = nullptr;
        EXPECT_EQ(zan_GetMediaInfoFromReader(r.Get(), &ZAN_IID_IInfoAttributes, &object), c.code) << c.file;
        LastRef<IInfoAttributes> attrs(static_cast<IInfoAttributes*>(object));
        EXPECT_NE(object, nullptr) << c.file;
        MemoryReader described(MediaBytes(c.file));
        const ReaderJson d = DescribeReader(described.Get());
        EXPECT_TRUE(Json::parse(d.json)["path"].is_null());
        EXPECT_EQ(d.code, c.code);
    }
    const std::string text = "neither media nor anything else";
    MemoryReader noise(Data(text.begin(), text.end()));
    MemoryReader picture(MediaBytes("picture/picture_64x48.png"));
    for (MemoryReader* r : {&noise, &picture}) {
        const Json j = Json::parse(DescribeReader(r->Get()).json);
        EXPECT_EQ(j["code"], 0);
        EXPECT_EQ(j["error"]["reason"], "not_recognised");
    }
}

// A name is used as a path's: an unknown extension is not read further
// than the content check that says what it looks like.
TEST(ReaderEntry, ANameWithAnUnknownExtensionIsNotRecognised) {
    MemoryReader r(MediaBytes("sample.wav"), u"recording.bin");
    void* object = reinterpret_cast<void*>(1);
    EXPECT_EQ(zan_GetMediaInfoFromReader(r.Get(), &ZAN_IID_IMediaInfo, &object), 0);
    EXPECT_EQ(object, nullptr);
    MemoryReader described(MediaBytes("sample.wav"), u"recording.bin");
    const Json j = Json::parse(DescribeReader(described.Get()).json);
    EXPECT_EQ(j["error"]["reason"], "not_recognised");
    EXPECT_EQ(j["error"]["looks_like"]["code"], 1);
}

TEST(ReaderEntry, SizeAndTimeAreTheReaders) {
    MemoryReader r(MediaBytes("sample.wav"), u"sample.wav");
    r.Mutable().modified = int64_t{1700000000} * 1000000 + 250;
    const Json j = Json::parse(DescribeReader(r.Get()).json);
    EXPECT_EQ(j["mtime"], "2023-11-14T22:13:20.000250Z");
    EXPECT_EQ(j["size"], MediaBytes("sample.wav").size());
}

TEST(ReaderEntry, UnusableReadersAreRefused) {
    MemoryReader good(MediaBytes("sample.wav"), u"sample.wav");
    std::vector<ZanReader> bad(4, *good.Get());
    bad[0].structSize = 8;
    bad[1].readAt = nullptr;
    bad[2].size = UINT64_MAX;
    bad[3].structSize = 0;
    for (const ZanReader& reader : bad) {
        void* object = reinterpret_cast<void*>(1);
        EXPECT_EQ(zan_GetMediaInfoFromReader(&reader, &ZAN_IID_IMediaInfo, &object), 0);
        EXPECT_EQ(object, nullptr);
        EXPECT_EQ(zan_CheckMediaTypeFromReader(&reader), 0);
        const ReaderJson d = DescribeReader(&reader);
        EXPECT_EQ(d.code, 0);
        EXPECT_EQ(Json::parse(d.json)["error"]["reason"], "invalid_reader");
    }
    EXPECT_TRUE(good.calls.empty());
    EXPECT_EQ(zan_GetMediaInfoFromReader(nullptr, &ZAN_IID_IMediaInfo, nullptr), 0);
    EXPECT_EQ(zan_CheckMediaTypeFromReader(nullptr), 0);
    EXPECT_EQ(Json::parse(DescribeReader(nullptr).json)["error"]["reason"], "invalid_reader");
}

// An error anywhere, in the head or in a component's reads at the tail,
// gives no answer at all rather than a partial one.
TEST(ReaderEntry, AReaderErrorFailsTheCall) {
    struct Case {
        const char* file;
        uint64_t fromEnd;  // where the reader fails, counted from the end
    };
    for (const Case& c : {Case{"sample.wav", 0}, Case{"id3v24_cover.mp3", 0}, Case{"id3v24_cover.mp3", 1},
                          Case{"mpegstream/h264_aac.ts", 0}, Case{"mpegstream/h264_aac.ts", 1},
                          Case{"slides/slides3_16x9.pptx", 1}}) {
        const char* name = c.file;
        const Data bytes = MediaBytes(name);
        ASSERT_FALSE(bytes.empty()) << name;
        {
            const uint64_t at = c.fromEnd == 0 ? 0 : bytes.size() - c.fromEnd;
            MemoryReader r(bytes, fs::path(name).filename().u16string());
            r.Answering(MemoryReader::Answer::FailFrom, at);
            r.Mutable().firstRead = ZAN_READER_MIN_READ;
            void* object = reinterpret_cast<void*>(1);
            EXPECT_EQ(zan_GetMediaInfoFromReader(r.Get(), &ZAN_IID_IMediaInfo, &object), 0) << name << " " << at;
            EXPECT_EQ(object, nullptr);
            MemoryReader described(bytes, fs::path(name).filename().u16string());
            described.Answering(MemoryReader::Answer::FailFrom, at);
            described.Mutable().firstRead = ZAN_READER_MIN_READ;
            const ReaderJson d = DescribeReader(described.Get());
            EXPECT_EQ(d.code, 0);
            EXPECT_EQ(Json::parse(d.json)["error"]["reason"], "read_failed") << name;
        }
    }
}

// Readers that answer a little at a time, or whose size says more than
// they hold, are read as the file they hold.
TEST(ReaderEntry, ShortAnswersAndSizesThatLie) {
    const Data bytes = MediaBytes("id3v24_cover.mp3");
    ASSERT_FALSE(bytes.empty());
    MemoryReader plain(bytes, u"id3v24_cover.mp3");
    const Json expected = WithoutPathAndTime(DescribeReader(plain.Get()).json);

    MemoryReader trickle(bytes, u"id3v24_cover.mp3");
    trickle.Answering(MemoryReader::Answer::Trickle, 0, 700);
    EXPECT_EQ(WithoutPathAndTime(DescribeReader(trickle.Get()).json), expected);

    Data longer = bytes;
    longer.resize(bytes.size() + 100000, 0);
    MemoryReader lying(longer, u"id3v24_cover.mp3");
    lying.Answering(MemoryReader::Answer::EndsAt, bytes.size());
    const Json told = Json::parse(DescribeReader(lying.Get()).json);
    EXPECT_EQ(told["code"], expected["code"]);
    EXPECT_EQ(told["size"], longer.size());
    EXPECT_EQ(told["streams"], expected["streams"]);
}

uint32_t Be32At(const Data& b, size_t at) {
    return (uint32_t{b[at]} << 24) | (uint32_t{b[at + 1]} << 16) | (uint32_t{b[at + 2]} << 8) | b[at + 3];
}

void PutBe32(Data& b, size_t at, uint32_t v) {
    for (int i = 0; i < 4; ++i) b[at + static_cast<size_t>(i)] = static_cast<uint8_t>(v >> (24 - 8 * i));
}

// An MP4 of 4 GiB whose movie header, of 300 KiB, is its last box: the
// head, then the movie header whole (the library announces the box once
// its header is read), in three calls.
TEST(ReaderEntry, IndexAtTheEndOfALargeFileInThreeCalls) {
    const Data file = MediaBytes("mp4/h264_high_aac.mp4");
    // ffmpeg's muxer writes ftyp, free, mdat, moov.
    size_t kMdat = 0, kMoov = 0;
    for (size_t at = 0; at + 8 <= file.size() && Be32At(file, at) >= 8; at += Be32At(file, at)) {
        if (Be32At(file, at + 4) == 0x6D646174u) kMdat = at;  // "mdat"
        if (Be32At(file, at + 4) == 0x6D6F6F76u) kMoov = at;  // "moov"
    }
    ASSERT_TRUE(kMdat != 0 && kMoov > kMdat);
    // The movie header with a free box of 300 KiB as its first child.
    constexpr uint32_t kFree = 300 * 1024;
    Data moov(file.begin() + kMoov, file.end());
    Data free(kFree, 0);
    PutBe32(free, 0, kFree);
    free[4] = 'f', free[5] = 'r', free[6] = 'e', free[7] = 'e';
    moov.insert(moov.begin() + 8, free.begin(), free.end());
    PutBe32(moov, 0, static_cast<uint32_t>(moov.size()));

    constexpr uint64_t kSize = uint64_t{4} << 30;
    Data head(file.begin(), file.begin() + kMdat);
    const uint64_t mdat = kSize - moov.size() - head.size();
    const uint8_t box[16] = {0, 0, 0, 1, 'm', 'd', 'a', 't', 0, 0, 0, static_cast<uint8_t>(mdat >> 32),
                             static_cast<uint8_t>(mdat >> 24), static_cast<uint8_t>(mdat >> 16),
                             static_cast<uint8_t>(mdat >> 8), static_cast<uint8_t>(mdat)};
    head.insert(head.end(), box, box + 16);
    SparseReader large(kSize, u"large.mp4");
    large.Put(0, head);
    large.Put(kSize - moov.size(), moov);
    const Json j = Json::parse(DescribeReader(large.Get()).json);
    EXPECT_LE(large.calls, 3u);
    EXPECT_LE(large.answered, moov.size() + 2 * ZAN_READER_FIRST_READ);

    MemoryReader plain(file, u"h264_high_aac.mp4");
    const Json expected = Json::parse(DescribeReader(plain.Get()).json);
    EXPECT_EQ(j["code"], expected["code"]);
    EXPECT_EQ(j["duration_ms"], expected["duration_ms"]);
    ASSERT_EQ(j["streams"].size(), expected["streams"].size());
    for (size_t i = 0; i < j["streams"].size(); ++i) {
        EXPECT_EQ(j["streams"][i]["codec_name"], expected["streams"][i]["codec_name"]);
    }
}

TEST(ReaderEntry, TooSmallABufferGetsNothingAndTheLength) {
    MemoryReader r(MediaBytes("sample.wav"), u"sample.wav");
    uint32_t length = 0;
    char small[16] = "untouched";
    EXPECT_EQ(zan_DescribeJsonFromReader(r.Get(), small, sizeof small, &length), 1);
    EXPECT_EQ(small[0], '\0');
    EXPECT_GT(length, sizeof small);
    std::string whole(length + 1, '#');
    uint32_t written = 0;
    EXPECT_EQ(zan_DescribeJsonFromReader(r.Get(), whole.data(), length + 1, &written), 1);
    EXPECT_EQ(written, length);
    EXPECT_EQ(whole[length], '\0');
}

}  // namespace
}  // namespace zantest
