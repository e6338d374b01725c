/*
 * Reads one JSON line into KnownFacts without building a tree. ReadKnownFacts walks the top-level
 * members and hands each key to Member, which either decodes the value or has the Scanner skip it.
 * The Scanner's position is the shared state: each successful step leaves it just past what was
 * read, and the first failure makes the whole line unusable. On failure the facts may be partly
 * filled, so they count only when the result is true.
 */
#include "KnownLine.h"

#include <charconv>

namespace zmi {
namespace {

// Nesting below the top level that a skipped value may have.
constexpr int kMaxDepth = 512;

// A cursor over text it does not own, so the text must outlive it. The position never passes the
// end of the text, which keeps the substr call in Word from throwing.
class Scanner {
public:
    explicit Scanner(std::string_view text) : text_(text) {}

    template <class T>
    bool Integer(T* value) {
        Blanks();
        const char* begin = text_.data() + at_;
        const char* end = text_.data() + text_.size();
        const auto [ptr, ec] = std::from_chars(begin, end, *value);
        // A value too large for T fails here too, as does a minus sign when T is unsigned.
        if (ec != std::errc() || ptr == begin) return false;
        // "1.5" or "1e3" is a number, but not a whole one as written.
        if (ptr != end && (*ptr == '.' || *ptr == 'e' || *ptr == 'E')) return false;
        at_ = static_cast<size_t>(ptr - text_.data());
        return true;
    }
    void Blanks() {
        while (at_ < text_.size() && (text_[at_] == ' ' || text_[at_] == '\t' || text_[at_] == '\r' || text_[at_] == '\n')) ++at_;
    }
    bool Take(char c) {
        Blanks();
        if (at_ < text_.size() && text_[at_] == c) {
            ++at_;
            return true;
        }
        return false;
    }
    bool AtEnd() {
        Blanks();
        return at_ == text_.size();
    }
    // The '\0' at the end of the text matches no case in Skip and is no part of a scalar, so an
    // unclosed array ends in failure rather than an endless loop.
    char Peek() {
        Blanks();
        return at_ < text_.size() ? text_[at_] : '\0';
    }

    // A string, decoded to UTF-8 (a lone surrogate becomes U+FFFD).
    bool String(std::string* out) {
        if (!Take('"')) return false;
        out->clear();
        while (at_ < text_.size()) {
            const char c = text_[at_++];
            if (c == '"') return true;
            // A raw control character is not allowed inside a JSON string; it has to be escaped.
            if (static_cast<unsigned char>(c) < 0x20) return false;
            if (c != '\\') {
                out->push_back(c);
                continue;
            }
            if (at_ >= text_.size()) return false;
            switch (text_[at_++]) {
                case '"': out->push_back('"'); break;
                case '\\': out->push_back('\\'); break;
                case '/': out->push_back('/'); break;
                case 'b': out->push_back('\b'); break;
                case 'f': out->push_back('\f'); break;
                case 'n': out->push_back('\n'); break;
                case 'r': out->push_back('\r'); break;
                case 't': out->push_back('\t'); break;
                case 'u': {
                    uint32_t unit = 0;
                    if (!Hex4(&unit)) return false;
                    if (unit >= 0xD800 && unit < 0xDC00 && at_ + 1 < text_.size() && text_[at_] == '\\' &&
                        text_[at_ + 1] == 'u') {
                        const size_t back = at_;
                        at_ += 2;
                        uint32_t low = 0;
                        if (Hex4(&low) && low >= 0xDC00 && low < 0xE000) {
                            unit = 0x10000 + ((unit - 0xD800) << 10) + (low - 0xDC00);
                        } else {
                            // The second escape is not a low surrogate, so it is given back and
                            // decoded on its own in the next round; the first one becomes U+FFFD
                            // below.
                            at_ = back;
                        }
                    }
                    if (unit >= 0xD800 && unit < 0xE000) unit = 0xFFFD;
                    Utf8(unit, out);
                    break;
                }
                default: return false;
            }
        }
        return false;
    }

    // A number that is a whole number within 64 bits; false for anything else.
    bool Whole(int64_t* value) { return Integer(value); }
    bool Unsigned(uint64_t* value) { return Integer(value); }
    // Matches a prefix only: in "nullx" the word is taken, and the leftover x then fails where the
    // caller expects a comma or a closing brace.
    bool Word(std::string_view word) {
        Blanks();
        if (text_.substr(at_, word.size()) != word) return false;
        at_ += word.size();
        return true;
    }

    // Steps over one value of any kind; objects and arrays by counting their
    // brackets, strings by their escapes.
    bool Skip() {
        // Strings go through String so that a bracket or an escaped quote inside one is not taken
        // for structure. The decoded text is thrown away.
        std::string ignored;
        int depth = 0;
        do {
            // For [1,{"a":2}] depth runs 1, 2, 1, 0, and the loop ends at the last bracket. A
            // plain scalar or string leaves depth at 0 and ends it after one round.
            const char c = Peek();
            if (c == '"') {
                if (!String(&ignored)) return false;
            } else if (c == '{' || c == '[') {
                if (++depth > kMaxDepth) return false;
                ++at_;
                continue;
            } else if (c == '}' || c == ']') {
                // A closing bracket, or below a comma or colon, at depth 0 means that the value
                // itself is missing, as in {"a":}.
                if (depth == 0) return false;
                --depth;
                ++at_;
            } else if (c == ',' || c == ':') {
                if (depth == 0) return false;
                ++at_;
                continue;
            } else if (!Scalar()) {
                return false;
            }
        } while (depth > 0);
        return true;
    }

private:
    bool Hex4(uint32_t* unit) {
        if (at_ + 4 > text_.size()) return false;
        const char* begin = text_.data() + at_;
        const auto [ptr, ec] = std::from_chars(begin, begin + 4, *unit, 16);
        // from_chars stops at the first character that is not a hex digit, so the pointer check
        // demands all four.
        if (ec != std::errc() || ptr != begin + 4) return false;
        at_ += 4;
        return true;
    }
    // A number, true, false or null, as the characters they are made of.
    bool Scalar() {
        const size_t start = at_;
        while (at_ < text_.size()) {
            const char c = text_[at_];
            const bool part = (c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') || c == '-' || c == '+' || c == '.' ||
                              c == 'E';
            if (!part) break;
            ++at_;
        }
        return at_ > start;
    }
    // Expects a code point with surrogates already replaced. U+00E9 takes the two-byte branch and
    // gives C3 A9.
    static void Utf8(uint32_t cp, std::string* out) {
        if (cp < 0x80) {
            out->push_back(static_cast<char>(cp));
        } else if (cp < 0x800) {
            out->push_back(static_cast<char>(0xC0 | (cp >> 6)));
            out->push_back(static_cast<char>(0x80 | (cp & 0x3F)));
        } else if (cp < 0x10000) {
            out->push_back(static_cast<char>(0xE0 | (cp >> 12)));
            out->push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
            out->push_back(static_cast<char>(0x80 | (cp & 0x3F)));
        } else {
            out->push_back(static_cast<char>(0xF0 | (cp >> 18)));
            out->push_back(static_cast<char>(0x80 | ((cp >> 12) & 0x3F)));
            out->push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
            out->push_back(static_cast<char>(0x80 | (cp & 0x3F)));
        }
    }

    std::string_view text_;
    size_t at_ = 0;
};

// The "reason" of an "error" object; its other members are stepped over.
bool ErrorReason(Scanner& s, std::string* reason) {
    // An error that is null or some other non-object is skipped and leaves the reason empty.
    if (s.Peek() != '{') return s.Skip();
    s.Take('{');
    if (s.Take('}')) return true;
    std::string key;
    do {
        if (!s.String(&key) || !s.Take(':')) return false;
        if (key == "reason" && s.Peek() == '"') {
            if (!s.String(reason)) return false;
        } else if (!s.Skip()) {
            return false;
        }
    } while (s.Take(','));
    return s.Take('}');
}

bool Member(Scanner& s, const std::string& key, KnownFacts* facts, bool* hasPath) {
    // A null schema falls through to the final Skip, so the field keeps its -1.
    if (key == "schema" && s.Peek() != 'n') {
        return s.Whole(&facts->schema);
    }
    // The first path counts; a repeated one is skipped like an unknown member.
    if (key == "path" && !*hasPath) {
        *hasPath = true;
        return s.String(&facts->path);
    }
    if (key == "size") {
        if (s.Word("null")) return true;
        // A size that is negative, fractional or beyond 64 bits refuses the whole line, unlike
        // null, which only leaves hasSize as it was.
        facts->hasSize = s.Unsigned(&facts->size);
        return facts->hasSize;
    }
    if (key == "mtime") {
        if (s.Word("null")) return true;
        return s.String(&facts->mtime);
    }
    if (key == "code") {
        int64_t code = 0;
        // Checked at 64 bits before narrowing, so an oversized code cannot wrap round to another
        // valid one.
        if (!s.Whole(&code) || code < INT32_MIN || code > INT32_MAX) return false;
        facts->code = static_cast<int32_t>(code);
        facts->hasCode = true;
        return true;
    }
    if (key == "error") return ErrorReason(s, &facts->reason);
    return s.Skip();
}

}  // namespace

bool ReadKnownFacts(std::string_view line, KnownFacts* facts) {
    *facts = KnownFacts{};
    Scanner s(line);
    if (!s.Take('{')) return false;
    bool hasPath = false;
    if (!s.Take('}')) {
        std::string key;
        do {
            // After a comma another key must follow, so a trailing comma before the brace fails.
            if (!s.String(&key) || !s.Take(':') || !Member(s, key, facts, &hasPath)) return false;
        } while (s.Take(','));
        if (!s.Take('}')) return false;
    }
    return s.AtEnd() && hasPath;
}

}  // namespace zmi
