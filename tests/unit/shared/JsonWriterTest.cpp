/*
 * Runs JsonWriter over text, numbers, bytes and nested values and compares the exact bytes that
 * come out. Nearly all tests go through Written, which runs the same calls twice, first to measure
 * and then to write into a buffer of exactly that length. The last test supplies its own buffers
 * to check what happens when the text does not fit.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>
#include <string>
#include <vector>

#include "core/JsonWriter.h"

namespace {

using zan::JsonWriter;

// A writer with no buffer stores nothing but still counts, and its Length sizes the string for the
// second run. The callback therefore has to make the same calls both times.
std::string Written(const std::function<void(JsonWriter&)>& write) {
    JsonWriter measure(nullptr, 0);
    write(measure);
    std::string out(measure.Length(), '\0');
    JsonWriter w(out.data(), out.size());
    write(w);
    EXPECT_EQ(w.Length(), out.size()) << "measuring and writing agree";
    return out;
}

struct TextCase {
    const char* label;
    std::u16string text;
    std::string json;
};

// Lone surrogates become U+FFFD (EF BF BD) and the character after them is kept. The 0x7F control
// is escaped as well, although JSON would allow it as it stands.
TEST(JsonWriterTest, Utf16TextIsEscapedAndAlwaysValidUtf8) {
    const TextCase cases[] = {
        {"plain", u"PCM", "\"PCM\""},
        {"quote and backslash", u"a\"b\\c", "\"a\\\"b\\\\c\""},
        {"short escapes", u"\n\r\t", "\"\\n\\r\\t\""},
        {"other controls", std::u16string(u"\x01\x1f\x7f", 3), "\"\\u0001\\u001f\\u007f\""},
        {"NUL inside", std::u16string(u"a\0b", 3), "\"a\\u0000b\""},
        {"two and three bytes", u"\u00e9\u97f3", "\"\xc3\xa9\xe9\x9f\xb3\""},
        {"surrogate pair", u"\U0001F600", "\"\xf0\x9f\x98\x80\""},
        {"lone high surrogate", std::u16string(1, char16_t(0xD83D)) + u"x", "\"\xef\xbf\xbdx\""},
        {"lone low surrogate", std::u16string(1, char16_t(0xDE00)), "\"\xef\xbf\xbd\""},
    };
    for (const TextCase& c : cases) {
        EXPECT_EQ(Written([&](JsonWriter& w) { w.String(c.text); }), c.json) << c.label;
    }
}

// Replacement goes byte by byte, not sequence by sequence: the three bytes ED A0 80 give three
// replacement characters, and the cut E9 9F gives two.
TEST(JsonWriterTest, Utf8TextThatIsNotWellFormedBecomesReplacementCharacters) {
    const std::pair<std::string, std::string> cases[] = {
        {"caf\xc3\xa9", "\"caf\xc3\xa9\""},
        {"\xff", "\"\xef\xbf\xbd\""},
        {"\xc0\xaf", "\"\xef\xbf\xbd\xef\xbf\xbd\""},  // overlong slash
        {"\xed\xa0\x80", "\"\xef\xbf\xbd\xef\xbf\xbd\xef\xbf\xbd\""},  // encoded surrogate
        {"\xe9\x9f", "\"\xef\xbf\xbd\xef\xbf\xbd\""},  // cut sequence
    };
    for (const auto& [text, json] : cases) {
        EXPECT_EQ(Written([&](JsonWriter& w) { w.Utf8String(text); }), json);
    }
}

// JSON has no NaN or infinity, so both are written as null and the array keeps its number of
// elements. The first number is the largest 64-bit value and must not pass through a double, which
// would round it.
TEST(JsonWriterTest, NumbersAndLiterals) {
    EXPECT_EQ(Written([](JsonWriter& w) {
                  w.BeginArray();
                  w.Unsigned(18446744073709551615u);
                  w.Signed(-5);
                  w.Double(29.97);
                  w.Double(10);
                  w.Double(std::nan(""));
                  w.Double(std::numeric_limits<double>::infinity());
                  w.Bool(true);
                  w.Null();
                  w.EndArray();
              }),
              "[18446744073709551615,-5,29.97,10,null,null,true,null]");
}

TEST(JsonWriterTest, Base64WithPadding) {
    const uint8_t bytes[] = {'M', 'a', 'n', 0xFF, 0xEE};
    // The bytes FF EE split into 63, 62 and 56, which gives "/+4" and one padding sign, so the
    // last case covers both special characters of the alphabet.
    const std::pair<size_t, std::string> cases[] = {
        {0, "\"\""}, {1, "\"TQ==\""}, {2, "\"TWE=\""}, {3, "\"TWFu\""}, {5, "\"TWFu/+4=\""},
    };
    for (const auto& [size, json] : cases) {
        EXPECT_EQ(Written([&](JsonWriter& w) { w.Base64(bytes, size); }), json) << size;
    }
}

// A comma belongs between members but not after a key or an opening bracket, and closing an inner
// value must bring back the state of the outer one: "c" needs its comma after the array ends.
TEST(JsonWriterTest, NestedMembersAreSeparated) {
    EXPECT_EQ(Written([](JsonWriter& w) {
                  w.BeginObject();
                  w.Key("a");
                  w.BeginArray();
                  w.BeginObject();
                  w.EndObject();
                  w.BeginObject();
                  w.Key("b");
                  w.Null();
                  w.EndObject();
                  w.EndArray();
                  w.Key("c");
                  w.BeginObject();
                  w.EndObject();
                  w.EndObject();
              }),
              "{\"a\":[{},{\"b\":null}],\"c\":{}}");
}

// Whatever the capacity, nothing is written past it, and the length is
// that of the whole text.
TEST(JsonWriterTest, NeverWritesPastTheCapacity) {
    const auto write = [](JsonWriter& w) {
        w.BeginObject();
        w.Key("text");
        // Characters of three and four bytes make some capacities end in the middle of one.
        w.String(u"\u97f3\U0001F600 and more text");
        w.Key("n");
        w.Unsigned(123456789);
        w.EndObject();
    };
    const std::string whole = Written(write);
    // Runs from no room at all to one byte to spare; at exactly whole.size() the text must fit, so
    // no terminator is counted.
    for (size_t capacity = 0; capacity <= whole.size() + 1; ++capacity) {
        // Eight bytes beyond the stated capacity act as a guard and must keep their '#'.
        std::vector<char> buffer(capacity + 8, '#');
        JsonWriter w(buffer.data(), capacity);
        write(w);
        EXPECT_EQ(w.Length(), whole.size());
        EXPECT_EQ(w.Fits(), capacity >= whole.size());
        for (size_t i = capacity; i < buffer.size(); ++i) ASSERT_EQ(buffer[i], '#') << capacity;
        // Cut output is the plain byte prefix of the whole text, even where that splits a
        // character.
        EXPECT_EQ(std::string(buffer.data(), std::min(capacity, whole.size())), whole.substr(0, capacity));
    }
}

}  // namespace
