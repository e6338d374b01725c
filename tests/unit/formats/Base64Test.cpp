// The base64 reader that tag values coded as text go through.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "formats/Base64.h"

namespace zan {
namespace {

using Bytes = std::vector<uint8_t>;

Bytes Of(std::string_view s) { return Bytes(s.begin(), s.end()); }

TEST(Base64, DecodesEachPaddingAndWrappedLines) {
    const struct {
        const char* text;
        Bytes bytes;
    } cases[] = {
        {"", {}},
        {"Zg==", Of("f")},
        {"Zm8=", Of("fo")},
        {"Zm9v", Of("foo")},
        {"Zm9vYmFy", Of("foobar")},
        {"Zm9vYg", Of("foob")},                    // padding left out
        {"Zm9v\r\nYmFy\n", Of("foobar")},          // lines wrapped at any length
        {"//79/A==", Bytes{0xFF, 0xFE, 0xFD, 0xFC}},
        {"+/+/", Bytes{0xFB, 0xFF, 0xBF}},
    };
    for (const auto& c : cases) {
        // The limit of 1 MiB is far above every case here, so it never cuts a result.
        const auto bytes = DecodeBase64(c.text, 1 << 20);
        // Empty text must give an empty vector, not nullopt, which is kept for refusals.
        ASSERT_TRUE(bytes.has_value()) << c.text;
        EXPECT_EQ(*bytes, c.bytes) << c.text;
    }
}

TEST(Base64, RefusesWhatIsNotBase64) {
    // In order: a foreign character, padding inside a group, two texts whose last lone character
    // holds only 6 bits, data after the padding, bytes outside ASCII.
    for (const char* text : {"Zm9v!", "Zm=9v", "Z", "Zm9vY", "Zg==Zg==", "\xC3\xA9"}) {
        EXPECT_FALSE(DecodeBase64(text, 1 << 20).has_value()) << text;
    }
}

TEST(Base64, StopsAtTheLimit) {
    // Twelve characters hold nine bytes, "foobarbaz"; the limit falls inside the second group and
    // gives a shortened result, not a refusal.
    const auto bytes = DecodeBase64("Zm9vYmFyYmF6", 4);
    ASSERT_TRUE(bytes.has_value());
    EXPECT_EQ(*bytes, Of("foob"));
}

}  // namespace
}  // namespace zan
