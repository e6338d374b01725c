// The C++ header: handles that own one reference each, optional values,
// and the same answers as the C interface.
#include <gtest/gtest.h>

#include <type_traits>

#include "abi/AbiSupport.h"
#include "zanMediaInfo.hpp"

namespace {

namespace fs = std::filesystem;
using zantest::TempDir;

// Destructors also run while another exception unwinds the stack, where a second throw would end
// the process.
static_assert(std::is_nothrow_destructible_v<zan::MediaInfo>, "a result never throws when it goes");
static_assert(std::is_nothrow_destructible_v<zan::Ref<IMediaInfo>>, "a handle never throws when it goes");

TEST(CppHeader, OpenReadsAWavFile) {
    const zan::MediaInfo info = zan::open(zantest::MediaDir() / "sample.wav");
    ASSERT_TRUE(info);
    EXPECT_EQ(info.code(), 1);
    EXPECT_EQ(info.duration_ms(), 1000u);
    const auto streams = info.streams();
    ASSERT_EQ(streams.size(), 1u);
    EXPECT_TRUE(streams[0].is_audio());
    EXPECT_EQ(streams[0].codec_name(), u"PCM");
    // The format is optional, so the test stops here when it is absent; the next line dereferences
    // it.
    ASSERT_TRUE(streams[0].format.has_value());
    EXPECT_EQ(info.codec_name(streams[0].format->codecId), u"PCM");
    EXPECT_EQ(info.number(ZAN_KeyMediaType), 1u);
    EXPECT_EQ(info.type_of(ZAN_KeyMediaType), static_cast<uint32_t>(ZAN_ATTR_U32));
    EXPECT_FALSE(info.string(ZAN_KeyTitle).has_value()) << "an unset key is empty";
    EXPECT_FALSE(info.real(ZAN_KeyMediaType).has_value()) << "a key of another type is empty";
}

TEST(CppHeader, TheLastHandleReleasesTheObject) {
    zan::MediaInfo info = zan::open(zantest::MediaDir() / "sample.wav");
    ASSERT_TRUE(info);
    // A borrowed pointer: it adds no reference, so the counts below are those of the handles
    // alone. AddRef returns the new count and the Release after it undoes the probe, so a reading
    // of 3 means two references are held.
    IMediaInfo* media = info.media();
    // The object holds the handle's reference and the attributes handle's.
    EXPECT_EQ(media->AddRef(), 3u);
    EXPECT_EQ(media->Release(), 2u);
    {
        // Copying the result copies both of its handles: 2 references become 4, and the probe
        // reads 5. Both go again at the end of this block.
        const zan::MediaInfo copy = info;
        EXPECT_EQ(media->AddRef(), 5u);
        EXPECT_EQ(media->Release(), 4u);
    }
    // share() takes its own reference for a temporary handle, and as() asks that handle for the
    // other interface. The temporary is gone at the end of the statement, so only root's reference
    // stays: 2 + 1, read as 4 by the probe.
    zan::Ref<IInfoObject> root = zan::Ref<IMediaInfo>::share(media).as<IInfoObject>(ZAN_IID_IInfoObject);
    ASSERT_TRUE(root);
    EXPECT_EQ(media->AddRef(), 4u) << "the root handle holds one more";
    EXPECT_EQ(media->Release(), 3u);
    root.reset();
    EXPECT_EQ(media->AddRef(), 3u);
    EXPECT_EQ(media->Release(), 2u);
}

// A result without an object can still be queried: it gives zero and an empty list. The .wtv check
// gives 525 although no such file exists.
TEST(CppHeader, MissingFileAndUnknownExtension) {
    const zan::MediaInfo missing = zan::open("/no/such/file.wav");
    EXPECT_FALSE(missing);
    EXPECT_EQ(missing.code(), 0);
    EXPECT_EQ(missing.duration_ms(), 0u);
    EXPECT_TRUE(missing.streams().empty());
    EXPECT_EQ(zan::check("/no/such/file.wtv"), 525) << "recognised by name alone";
}

// Without an object the result says why, with the JSON description's
// reason and message.
struct FailureCase {
    const char* name;
    const char* file;  // made in a fresh folder: "missing", "text", "broken", "folder"
    // Not zero for every failure: the damaged .wav keeps 1, the code of its extension, though no
    // object could be made.
    int code;
    zan::Failure failure;
    const char* reason;
};

// GoogleTest finds this overload through the argument's type and prints the case name instead of
// the raw bytes of the struct.
void PrintTo(const FailureCase& c, std::ostream* os) { *os << c.name; }

class CppFailures : public ::testing::TestWithParam<FailureCase> {};

TEST_P(CppFailures, SayWhy) {
    const FailureCase& c = GetParam();
    TempDir dir;
    fs::path path;
    const std::string kind = c.file;
    // Neither the folder nor the file exists.
    if (kind == "missing") path = dir / "gone" / "clip.wav";
    if (kind == "text") path = dir.WriteText("notes.txt", "plain text, not media\n");
    // The bytes hold no RIFF signature, so only the name says WAV.
    if (kind == "broken") path = dir.Write("broken.wav", std::vector<uint8_t>(64, 0x5A));
    if (kind == "folder") {
        // The folder carries a media extension, so the name alone would pass for a WAV file.
        path = dir / "folder.wav";
        fs::create_directory(path);
    }
    const zan::MediaInfo info = zan::open(path);
    EXPECT_FALSE(info);
    EXPECT_EQ(info.code(), c.code);
    EXPECT_EQ(info.failure(), c.failure);
    EXPECT_STREQ(info.failure_reason(), c.reason);
    EXPECT_FALSE(info.message().empty());
}

INSTANTIATE_TEST_SUITE_P(
    Files, CppFailures,
    ::testing::Values(FailureCase{"missing", "missing", 0, zan::Failure::NotFound, "not_found"},
                      FailureCase{"unknown extension", "text", 0, zan::Failure::NotRecognised, "not_recognised"},
                      FailureCase{"damaged", "broken", 1, zan::Failure::Unreadable, "unreadable"},
                      FailureCase{"folder", "folder", 0, zan::Failure::NotAFile, "not_a_file"}));

TEST(CppHeader, AnObjectHasNoFailure) {
    const zan::MediaInfo info = zan::open(zantest::MediaFile("sample.wav"));
    ASSERT_TRUE(info);
    EXPECT_EQ(info.failure(), zan::Failure::None);
    EXPECT_TRUE(info.message().empty());
}

TEST(CppHeader, DamagedFileMessageNamesTheType) {
    TempDir dir;
    const zan::MediaInfo info = zan::open(dir.Write("broken.wav", std::vector<uint8_t>(64, 0x5A)));
    EXPECT_NE(info.message().find("WAV"), std::string::npos) << info.message();
}

#if !defined(_WIN32)
// POSIX names are bytes: one in Latin-1 (0xE9) and one with a byte that no
// encoding uses (0xFF) open as they are, through a path, a byte string or
// the UTF-16 form the exports take.
TEST(CppHeader, NamesThatAreNotUtf8OpenByteForByte) {
    TempDir dir;
    // A hex escape takes in all hex digits that follow. The space and the dot end the two escapes
    // here; a letter from a to f would become part of the value.
    const fs::path latin1 = dir.path() / std::string("caf\xE9 \xFF.wav");
    fs::copy_file(zantest::MediaFile("sample.wav"), latin1);
    const zan::MediaInfo byPath = zan::open(latin1);
    ASSERT_TRUE(byPath) << byPath.message();
    EXPECT_EQ(byPath.code(), 1);
    EXPECT_EQ(byPath.duration_ms(), 1000u);
    EXPECT_TRUE(zan::open(latin1.native()));
    EXPECT_EQ(zan::check(latin1), 1);

    const std::u16string text = zan::path_text(latin1);
    // A byte that is not part of valid UTF-8 becomes the code unit 0xDC00 plus the byte, so 0xE9
    // gives 0xDCE9 and 0xFF gives 0xDCFF. The ten units compared are the whole file name.
    EXPECT_EQ(text.substr(text.size() - 10), std::u16string(u"caf\xDCE9 \xDCFF.wav"));
    IMediaInfo* media = nullptr;
    EXPECT_EQ(zan_GetMediaInfo(reinterpret_cast<const zan_char*>(text.c_str()), &media), 1);
    ASSERT_NE(media, nullptr);
    media->Release();

    const zan::MediaInfo missing = zan::open(dir.path() / std::string("\xFF\xFE.wav"));
    EXPECT_EQ(missing.failure(), zan::Failure::NotFound) << "a name that does not exist is not found, not garbled";
}

TEST(CppHeader, PathTextKeepsUtf8AndEscapesOtherBytes) {
    // Valid sequences are decoded as usual: two bytes give one UTF-16 unit, and the four-byte
    // character gives a surrogate pair.
    EXPECT_EQ(zan::path_text(std::string_view("Zo\xc3\xab \xf0\x9f\x8e\xb5")), std::u16string(u"Zo\u00eb \U0001F3B5"));
    EXPECT_EQ(zan::path_text(std::string_view("\xc3(")), std::u16string(u"\xDCC3("))
        << "a lead byte without its continuation";
    // These three bytes would decode to U+D800. They are escaped one by one, which keeps them
    // apart from a real surrogate in the input.
    EXPECT_EQ(zan::path_text(std::string_view("\xed\xa0\x80")), std::u16string(u"\xDCED\xDCA0\xDC80"))
        << "an encoded surrogate is not UTF-8";
}
#endif

TEST(CppHeader, Utf8FromUtf16) {
    EXPECT_EQ(zan::to_utf8(u"Zo\u00eb \u6f22 \U0001F3B5"), "Zo\xc3\xab \xe6\xbc\xa2 \xf0\x9f\x8e\xb5");
    // It has no UTF-8 form, so U+FFFD, the replacement character, comes out as three bytes.
    EXPECT_EQ(zan::to_utf8(std::u16string(1, u'\xD800')), "\xef\xbf\xbd") << "a lone surrogate";
}

}  // namespace
