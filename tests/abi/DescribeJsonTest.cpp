// zan_DescribeJson through the export, as a host calls it: the same code
// as zan_GetMediaInfo for every test file, the caller's buffer never
// written past or written in part, the reasons of failures, and the same
// text from many threads at once.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <thread>
#include <vector>

#include "abi/AbiSupport.h"
#include "common/MediaFiles.h"

namespace zantest {
namespace {

// The description of one path, with the code; the buffer is sized exactly
// after asking how much is needed.
struct JsonDescription {
    int code = 0;
    std::string json;
};

// Calls the export twice: first with no buffer, to learn the length without the NUL, then with a
// buffer of exactly length + 1. Both calls must agree on the code and the length, so the file must
// not change in between.
JsonDescription JsonOf(const Utf16Path& path) {
    uint32_t length = 0;
    const int asked = zan_DescribeJson(path.z(), nullptr, 0, &length);
    // The filler is not NUL, so the check of text[length] below proves that the export wrote the
    // terminator itself.
    std::string text(length + 1, '#');
    uint32_t written = 0;
    JsonDescription d;
    d.code = zan_DescribeJson(path.z(), text.data(), static_cast<uint32_t>(text.size()), &written);
    EXPECT_EQ(asked, d.code);
    EXPECT_EQ(written, length);
    EXPECT_EQ(text[length], '\0');
    text.resize(length);
    d.json = text;
    return d;
}

// A plain text search, not a JSON parser: the parts looked for depend on the order of the keys and
// on there being no spaces between them.
bool Has(const std::string& json, const std::string& part) { return json.find(part) != std::string::npos; }

class DescribeJsonFiles : public ::testing::TestWithParam<fs::path> {};

TEST_P(DescribeJsonFiles, SameCodeAndObjectAsGetMediaInfo) {
    const Utf16Path path(GetParam());
    IMediaInfo* media = nullptr;
    const int code = zan_GetMediaInfo(path.z(), &media);
    const JsonDescription d = JsonOf(path);
    EXPECT_EQ(d.code, code);
    // rfind with position 0 can match only at the start, which makes this a prefix test.
    EXPECT_EQ(d.json.rfind(R"({"schema":1,"path":)", 0), 0u) << d.json.substr(0, 80);
    EXPECT_EQ(d.json.back(), '}');
    // The comma closes the number; without it a code of 1 would also match 10 or 11.
    EXPECT_TRUE(Has(d.json, "\"code\":" + std::to_string(code) + ",")) << d.json.substr(0, 200);
    EXPECT_TRUE(Has(d.json, "\"size\":" + std::to_string(fs::file_size(GetParam())) + ","));
    // Object and description must agree: has_info is true exactly when an interface came back, and
    // an error is present exactly when none did.
    EXPECT_EQ(Has(d.json, R"("has_info":true)"), media != nullptr);
    EXPECT_EQ(Has(d.json, R"("error":{"reason":)"), media == nullptr);
    if (media == nullptr) return;
    uint32_t ms = 0, count = 0;
    media->GetDuration(&ms);
    media->GetStreamCount(&count);
    EXPECT_TRUE(Has(d.json, "\"duration_ms\":" + std::to_string(ms) + ","));
    EXPECT_EQ(count == 0, Has(d.json, R"("streams":[])"));
    EXPECT_EQ(media->Release(), 0u);
}

INSTANTIATE_TEST_SUITE_P(Media, DescribeJsonFiles, ::testing::ValuesIn(MediaFiles(zantest::MediaDir())),
                         [](const auto& info) {
                             // GoogleTest accepts only letters, digits and underscores in a test
                             // name, so other characters are replaced. The index keeps names apart
                             // when two files have the same name in different folders or differ
                             // only in replaced characters.
                             std::string name = info.param.filename().string();
                             for (char& c : name) {
                                 // isalnum is undefined for negative values, which a plain char
                                 // can hold for bytes above 0x7F.
                                 if (!std::isalnum(static_cast<unsigned char>(c))) c = '_';
                             }
                             return name + "_" + std::to_string(info.index);
                         });

TEST(DescribeJsonTest, ABufferTooSmallIsNotWrittenPastNorInPart) {
    const Utf16Path path(zantest::MediaDir() / "id3v24_cover.mp3");
    const JsonDescription whole = JsonOf(path);
    ASSERT_GT(whole.json.size(), 1000u);
    // The last size is the largest that still fails: the text would fit, but its NUL would not.
    for (size_t size : {size_t{1}, size_t{2}, whole.json.size() / 2, whole.json.size()}) {
        // The export is told only of the first size bytes; the 64 behind them show any write past
        // the end.
        std::vector<char> buffer(size + 64, '#');
        uint32_t length = 0;
        EXPECT_EQ(zan_DescribeJson(path.z(), buffer.data(), static_cast<uint32_t>(size), &length), whole.code);
        EXPECT_EQ(length, whole.json.size());
        EXPECT_EQ(buffer[0], '\0');
        // Starts at 1 because the first byte is the NUL of the empty result. Bytes inside the
        // stated size must be untouched as well, which rules out a partial copy.
        for (size_t i = 1; i < buffer.size(); ++i) ASSERT_EQ(buffer[i], '#') << "size " << size << " at " << i;
    }
    // No length pointer: the object is still written when it fits.
    std::vector<char> roomy(whole.json.size() + 1);
    EXPECT_EQ(zan_DescribeJson(path.z(), roomy.data(), static_cast<uint32_t>(roomy.size()), nullptr), whole.code);
    EXPECT_EQ(std::string(roomy.data()), whole.json);
}

TEST(DescribeJsonTest, FailuresSayWhy) {
    TempDir dir;
    const fs::path damaged = dir.Write("damaged.wav", std::vector<uint8_t>(64, 0));
    const fs::path recording = dir.Write("show.wtv", std::vector<uint8_t>(64, 0));
    const fs::path text = dir.WriteText("notes.txt", "hello");
    // WAV content under an extension that is not recognised: the code stays 0, and the description
    // reports what the content looks like.
    const fs::path renamed = dir.Copy(zantest::MediaDir() / "sample.wav", "sound.data");
    struct Case {
        fs::path path;
        int code;
        // A piece of the expected text, in some rows cut off before the message ends, so the rest
        // of the wording is free to change.
        const char* error;
    };
    const Case cases[] = {
        {dir / "missing.mp4", 0, R"("error":{"reason":"not_found","message":"no such file"})"},
        {dir.path(), 0, R"("error":{"reason":"not_a_file",)"},
        {text, 0, R"("error":{"reason":"not_recognised","message":"not recognised"})"},
        {renamed, 0, R"("looks_like":{"code":1,"type":"WAV","extension":"wav"})"},
        {damaged, 1, R"("error":{"reason":"unreadable","message":"recognised as WAV (1) by its name, but no parser)"},
        {recording, 525, R"("error":{"reason":"unreadable","message":"recognised as WTV (525) by its name, but no parser)"},
    };
    for (const Case& c : cases) {
        const JsonDescription d = JsonOf(Utf16Path(c.path));
        EXPECT_EQ(d.code, c.code) << c.path;
        EXPECT_TRUE(Has(d.json, c.error)) << d.json;
        EXPECT_TRUE(Has(d.json, R"("has_info":false,"duration_ms":null,"streams":[])")) << d.json;
    }
    // A file that exists has its size and time even when not recognised.
    EXPECT_TRUE(Has(JsonOf(Utf16Path(text)).json, R"("size":5,"mtime":")"));
    // A null path describes nothing.
    char buffer[512];
    uint32_t length = 0;
    EXPECT_EQ(zan_DescribeJson(nullptr, buffer, sizeof buffer, &length), 0);
    EXPECT_TRUE(Has(std::string(buffer, length), R"("path":null)"));
}

// Paths one after another, each with its NUL, and an empty one to end.
std::u16string PathList(const std::vector<fs::path>& files) {
    // Two paths a and b become a, NUL, b, NUL, NUL. An empty vector gives a single NUL, which is
    // an empty list.
    std::u16string list;
    for (const fs::path& f : files) list += Utf16Path(f).text + u'\0';
    return list + u'\0';
}

TEST(DescribeJsonListTest, LinesAreThoseOfTheSingleExportAndOnlyWholeOnesAreWritten) {
    const fs::path media = zantest::MediaDir();
    const std::vector<fs::path> files = {media / "sample.wav", media / "id3v24_cover.mp3", media / "missing.wav",
                                         media / "mp4" / "h264_main_aac.mp4"};
    std::string expected;
    std::vector<int32_t> expectedCodes;
    for (const fs::path& f : files) {
        const JsonDescription d = JsonOf(Utf16Path(f));
        // The list export is held to this text: the single descriptions in the order of the paths,
        // with a newline after each. The missing file has a line too.
        expected += d.json + '\n';
        expectedCodes.push_back(d.code);
    }
    const std::u16string list = PathList(files);
    const auto* z = reinterpret_cast<const zan_char*>(list.c_str());
    std::vector<char> roomy(expected.size() + 1, '#');
    // Filled with a value that is no result code, so an entry the export skipped would show up in
    // the comparison.
    std::vector<int32_t> codes(files.size(), -7);
    uint32_t length = 0;
    EXPECT_EQ(zan_DescribeJsonList(z, roomy.data(), static_cast<uint32_t>(roomy.size()), &length, codes.data()),
              files.size());
    EXPECT_EQ(length, expected.size());
    EXPECT_EQ(std::string(roomy.data(), length), expected);
    EXPECT_EQ(roomy[length], '\0');
    EXPECT_EQ(codes, expectedCodes);

    // Room for two lines and a part of the third: two whole lines.
    const size_t two = expected.find('\n', expected.find('\n') + 1) + 1;
    // The call may use 40 bytes beyond the second line, too few for the third; the last 16 bytes
    // lie outside the stated size.
    std::vector<char> part(two + 40 + 16, '#');
    // The return value counts the whole lines written, and length covers just those lines. A host
    // can go on from the third path.
    EXPECT_EQ(zan_DescribeJsonList(z, part.data(), static_cast<uint32_t>(two + 40), &length, nullptr), 2u);
    EXPECT_EQ(std::string(part.data(), length), expected.substr(0, two));
    EXPECT_EQ(part[two], '\0');
    for (size_t i = two + 1; i < part.size(); ++i) ASSERT_EQ(part[i], '#') << i;

    // Not even the first line fits: its size, nothing written.
    char small[16];
    std::memset(small, '#', sizeof small);
    EXPECT_EQ(zan_DescribeJsonList(z, small, 8, &length, nullptr), 0u);
    // When nothing fits, length is the room the first line needs with its newline but without the
    // NUL, so a caller can enlarge the buffer and try again.
    EXPECT_EQ(length, expected.find('\n') + 1);
    EXPECT_EQ(small[0], '\0');
    for (size_t i = 1; i < sizeof small; ++i) EXPECT_EQ(small[i], '#');

    // An empty list, and none at all.
    const char16_t none[] = {0};
    EXPECT_EQ(zan_DescribeJsonList(reinterpret_cast<const zan_char*>(none), small, sizeof small, &length, nullptr), 0u);
    EXPECT_EQ(length, 0u);
    EXPECT_EQ(zan_DescribeJsonList(nullptr, small, sizeof small, &length, nullptr), 0u);
}

// The export keeps nothing between calls: many threads describing the
// same files get the text one thread gets.
TEST(DescribeJsonTest, ThreadsGetTheSameText) {
    std::vector<fs::path> files = MediaFiles(zantest::MediaDir());
    if (files.size() > 40) files.resize(40);
    std::vector<std::string> expected;
    for (const fs::path& f : files) expected.push_back(JsonOf(Utf16Path(f)).json);
    std::vector<std::thread> threads;
    // One counter for each thread, so the threads share no variable they write to. The
    // expectations are checked after the joins.
    std::vector<int> mismatches(8, 0);
    for (size_t t = 0; t < mismatches.size(); ++t) {
        // t is captured by value because the loop changes it while threads run. The other locals
        // are captured by reference and outlive the threads, which are joined below.
        threads.emplace_back([&, t] {
            std::vector<char> buffer(1 << 20);
            for (int round = 0; round < 3; ++round) {
                for (size_t i = 0; i < files.size(); ++i) {
                    // The threads start five files apart: with 40 files, thread 0 starts at file 0
                    // and thread 7 at file 35. Different files are thus described at the same
                    // time.
                    const size_t at = (i + t * 5) % files.size();
                    const Utf16Path path(files[at]);
                    uint32_t length = 0;
                    zan_DescribeJson(path.z(), buffer.data(), static_cast<uint32_t>(buffer.size()), &length);
                    // The length is tested first: a text that did not fit would report more than
                    // the buffer holds, and building the string from it would read past the end.
                    if (length >= buffer.size() || std::string(buffer.data(), length) != expected[at]) ++mismatches[t];
                }
            }
        });
    }
    for (std::thread& t : threads) t.join();
    for (int m : mismatches) EXPECT_EQ(m, 0);
}

}  // namespace
}  // namespace zantest
