// The C++ header: handles that own one reference each, optional values,
// and the same answers as the C interface.
#include <gtest/gtest.h>

#include "abi/AbiSupport.h"
#include "zanMediaInfo.hpp"

namespace {

TEST(CppHeader, OpenReadsAWavFile) {
    const zan::MediaInfo info = zan::open(std::filesystem::path(ZAN_TEST_MEDIA_DIR) / "sample.wav");
    ASSERT_TRUE(info);
    EXPECT_EQ(info.code(), 1);
    EXPECT_EQ(info.duration_ms(), 1000u);
    const auto streams = info.streams();
    ASSERT_EQ(streams.size(), 1u);
    EXPECT_TRUE(streams[0].is_audio());
    EXPECT_EQ(streams[0].codec_name(), u"PCM");
    ASSERT_TRUE(streams[0].format.has_value());
    EXPECT_EQ(info.codec_name(streams[0].format->codecId), u"PCM");
    EXPECT_EQ(info.number(ZAN_KeyMediaType), 1u);
    EXPECT_EQ(info.type_of(ZAN_KeyMediaType), static_cast<uint32_t>(ZAN_ATTR_U32));
    EXPECT_FALSE(info.string(ZAN_KeyTitle).has_value()) << "an unset key is empty";
    EXPECT_FALSE(info.real(ZAN_KeyMediaType).has_value()) << "a key of another type is empty";
}

TEST(CppHeader, TheLastHandleReleasesTheObject) {
    zan::MediaInfo info = zan::open(std::filesystem::path(ZAN_TEST_MEDIA_DIR) / "sample.wav");
    ASSERT_TRUE(info);
    // media is a plain pointer that holds no reference: two exist before the AddRef below gives 3.
    // Each AddRef is paired with a Release, so reading the count leaves it unchanged.
    IMediaInfo* media = info.media();
    // The object holds the handle's reference and the attributes handle's.
    EXPECT_EQ(media->AddRef(), 3u);
    EXPECT_EQ(media->Release(), 2u);
    {
        // A copy takes two references, one for each handle inside it: 2 + 2, and the AddRef's own
        // makes 5. Leaving the block must give both back, or the later counts would be too high.
        const zan::MediaInfo copy = info;
        EXPECT_EQ(media->AddRef(), 5u);
        EXPECT_EQ(media->Release(), 4u);
    }
    // share() serves a temporary that ends with this statement, so only root's reference stays: 2
    // + 1, and the AddRef gives 4.
    zan::Ref<IInfoObject> root = zan::Ref<IMediaInfo>::share(media).as<IInfoObject>(ZAN_IID_IInfoObject);
    ASSERT_TRUE(root);
    EXPECT_EQ(media->AddRef(), 4u) << "the root handle holds one more";
    EXPECT_EQ(media->Release(), 3u);
    root.reset();
    EXPECT_EQ(media->AddRef(), 3u);
    EXPECT_EQ(media->Release(), 2u);
}

TEST(CppHeader, MissingFileAndUnknownExtension) {
    const zan::MediaInfo missing = zan::open("/no/such/file.wav");
    EXPECT_FALSE(missing);
    EXPECT_EQ(missing.code(), 0);
    EXPECT_EQ(missing.duration_ms(), 0u);
    EXPECT_TRUE(missing.streams().empty());
    EXPECT_EQ(zan::check("/no/such/file.wtv"), 525) << "recognised by name alone";
}

TEST(CppHeader, Utf8FromUtf16) {
    // The non-ASCII characters take two, three and four UTF-8 bytes; the last is a surrogate pair
    // that must be joined first.
    EXPECT_EQ(zan::to_utf8(u"Zo\u00eb \u6f22 \U0001F3B5"), "Zo\xc3\xab \xe6\xbc\xa2 \xf0\x9f\x8e\xb5");
    // Without a partner the surrogate becomes U+FFFD, EF BF BD in UTF-8.
    EXPECT_EQ(zan::to_utf8(std::u16string(1, u'\xD800')), "\xef\xbf\xbd") << "a lone surrogate";
}

}  // namespace
