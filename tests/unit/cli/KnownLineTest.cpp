// The reader of earlier output lines that --skip-known matches files by.
#include <gtest/gtest.h>

#include "cli/KnownLine.h"

namespace {

using zmi::KnownFacts;
using zmi::ReadKnownFacts;

// Runs ReadKnownFacts over a table of JSON lines and compares the path, size, time, code and
// reason it extracts with the expected ones. A row with ok false needs only its name and line,
// since the loop moves on once the refusal is confirmed. A separate test feeds the reader nesting
// too deep to follow by recursion.
struct Case {
    const char* name;
    const char* line;
    bool ok;
    const char* path;
    int64_t size;  // -1: none
    const char* mtime;
    int code;
    const char* reason;
};

const Case kCases[] = {
    {"library line", R"({"schema":1,"path":"a/b.wav","size":176444,"mtime":"2024-05-01T12:34:56Z","code":1,"type":"WAV","has_info":true,"streams":[{"index":0}],"attributes":{"KeyTitle":"x}\"]"}})",
     true, "a/b.wav", 176444, "2024-05-01T12:34:56Z", 1, ""},
    {"other order, blanks, CRLF", " { \"code\" : 9 , \"mtime\":\"t\", \"size\": 3,\"path\" :\"x.mp3\",\"schema\":1 }\r", true,
     "x.mp3", 3, "t", 9, ""},
    {"escapes", R"({"path":"q\"b\\s\/\u00e9\ud83d\ude00\ud800\t","size":0,"mtime":"m","code":0})", true,
     "q\"b\\s/\xC3\xA9\xF0\x9F\x98\x80\xEF\xBF\xBD\t", 0, "m", 0, ""},
    {"failure with its reason", R"({"path":"p.ts","size":5,"mtime":"m","code":513,"error":{"message":"m","reason":"component_missing"}})",
     true, "p.ts", 5, "m", 513, "component_missing"},
    {"size and time null", R"({"path":"gone.wav","size":null,"mtime":null,"code":1})", true, "gone.wav", -1, "", 1, ""},
    {"no path", R"({"size":1,"mtime":"m","code":1})", false, "", 0, "", 0, ""},
    {"path not a string", R"({"path":7})", false, "", 0, "", 0, ""},
    {"size not whole", R"({"path":"p","size":1.5})", false, "", 0, "", 0, ""},
    {"size negative", R"({"path":"p","size":-1})", false, "", 0, "", 0, ""},
    {"text after the object", R"({"path":"p"} x)", false, "", 0, "", 0, ""},
    {"unterminated string", R"({"path":"p)", false, "", 0, "", 0, ""},
    {"not an object", R"(["path","p"])", false, "", 0, "", 0, ""},
    {"control character in a string", "{\"path\":\"a\nb\"}", false, "", 0, "", 0, ""},
    {"empty", "", false, "", 0, "", 0, ""},
};

TEST(KnownLine, ReadsTheTopLevelMembersItMatchesBy) {
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.name);
        KnownFacts facts;
        ASSERT_EQ(ReadKnownFacts(c.line, &facts), c.ok);
        if (!c.ok) continue;
        EXPECT_EQ(facts.path, c.path);
        EXPECT_EQ(facts.hasSize, c.size >= 0);
        // With no size expected, -1 would turn into 2^64 - 1 in the cast, so only hasSize is
        // checked then.
        if (c.size >= 0) {
            EXPECT_EQ(facts.size, static_cast<uint64_t>(c.size));
        }
        EXPECT_EQ(facts.mtime, c.mtime);
        EXPECT_EQ(facts.code, c.code);
        EXPECT_EQ(facts.reason, c.reason);
    }
}

TEST(KnownLine, DeepNestingIsRefusedNotRecursed) {
    // The brackets balance and the path comes first, so depth is the only ground for refusal; one
    // call per level would need 100000 stack frames.
    const std::string deep = "{\"path\":\"p\",\"x\":" + std::string(100000, '[') + std::string(100000, ']') + "}";
    KnownFacts facts;
    EXPECT_FALSE(ReadKnownFacts(deep, &facts));
}

}  // namespace
