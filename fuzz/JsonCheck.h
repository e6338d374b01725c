// A strict reader of JSON text for the fuzz targets of the exports.
#pragma once

#include <cctype>
#include <cstdint>
#include <cstring>
#include <string_view>

namespace zan::fuzz {

// A strict reader of JSON text: true when text is one value and nothing
// else. Strings must be valid UTF-8 without raw control characters.
class JsonCheck {
public:
    // The text is not copied and must outlive the checker.
    explicit JsonCheck(std::string_view text) : t_(text) {}
    // The position is not reset, so an object serves for one call. Blanks between tokens are not
    // skipped: [1,2] passes and [1, 2] fails.
    bool Whole() {
        if (!Value(0)) return false;
        return i_ == t_.size();
    }

private:
    bool Value(int depth) {
        // Limits the recursion through Composite, so deep nesting can't exhaust the stack. The
        // outermost value has depth 0.
        if (depth > 64 || i_ >= t_.size()) return false;
        switch (t_[i_]) {
            case '{': return Composite(depth, '}', true);
            case '[': return Composite(depth, ']', false);
            case '"': return String();
            case 't': return Word("true");
            case 'f': return Word("false");
            case 'n': return Word("null");
            default: return Number();
        }
    }
    bool Composite(int depth, char close, bool object) {
        ++i_;
        // Emptiness is settled here, before the loop, which wants a value after each comma; so []
        // passes and [1,] fails.
        if (i_ < t_.size() && t_[i_] == close) return ++i_, true;
        for (;;) {
            // A key goes through String, which checks the opening quote itself because nothing has
            // looked at that byte yet.
            if (object && (!String() || i_ >= t_.size() || t_[i_++] != ':')) return false;
            if (!Value(depth + 1) || i_ >= t_.size()) return false;
            const char c = t_[i_++];
            if (c == close) return true;
            if (c != ',') return false;
        }
    }
    bool String() {
        if (i_ >= t_.size() || t_[i_] != '"') return false;
        ++i_;
        while (i_ < t_.size()) {
            const auto c = static_cast<unsigned char>(t_[i_]);
            if (c == '"') return ++i_, true;
            if (c < 0x20) return false;
            if (c == '\\') {
                if (++i_ >= t_.size()) return false;
                const char e = t_[i_++];
                if (e == 'u') {
                    // Four hex digits must follow; i_ moves along with k and ends after the last
                    // one.
                    for (int k = 0; k < 4; ++k, ++i_) {
                        if (i_ >= t_.size() || !std::isxdigit(static_cast<unsigned char>(t_[i_]))) return false;
                    }
                } else if (std::strchr("\"\\/bfnrt", e) == nullptr) {
                    return false;
                }
                continue;
            }
            if (!Utf8()) return false;
        }
        return false;
    }
    // Checks one character at i_ and steps over it only when it is valid.
    bool Utf8() {
        const auto b = static_cast<unsigned char>(t_[i_]);
        const int extra = b < 0x80 ? 0 : (b & 0xE0) == 0xC0 ? 1 : (b & 0xF0) == 0xE0 ? 2 : (b & 0xF8) == 0xF0 ? 3 : -1;
        // Lead bytes C0 and C1 could only start overlong forms, and those above F4 pass U+10FFFF.
        // The last test keeps the continuation bytes inside the text.
        if (extra < 0 || (extra == 1 && b < 0xC2) || b > 0xF4 || i_ + extra >= t_.size()) return false;
        // The mask keeps the lead byte's payload: for E2 82 AC it is 0x0F, and the value grows
        // from 2 to 0x82 to 0x20AC.
        uint32_t value = b & (0x3F >> extra);
        for (int k = 1; k <= extra; ++k) {
            const auto n = static_cast<unsigned char>(t_[i_ + k]);
            if ((n & 0xC0) != 0x80) return false;
            value = (value << 6) | (n & 0x3F);
        }
        // Refuses overlong three- and four-byte forms, surrogates and values beyond Unicode.
        if ((extra == 2 && (value < 0x800 || (value >= 0xD800 && value <= 0xDFFF))) ||
            (extra == 3 && (value < 0x10000 || value > 0x10FFFF))) {
            return false;
        }
        i_ += extra + 1;
        return true;
    }
    bool Word(std::string_view word) {
        // A text that ends early gives a shorter piece, which compares unequal.
        if (t_.substr(i_, word.size()) != word) return false;
        i_ += word.size();
        return true;
    }
    bool Number() {
        const size_t start = i_;
        if (i_ < t_.size() && t_[i_] == '-') ++i_;
        const size_t digits = i_;
        while (i_ < t_.size() && std::isdigit(static_cast<unsigned char>(t_[i_]))) ++i_;
        // At least one digit, and no leading zero: 0 and 0.5 pass, 01 and a lone minus fail.
        if (i_ == digits || (t_[digits] == '0' && i_ - digits > 1)) return false;
        if (i_ < t_.size() && t_[i_] == '.') {
            const size_t fraction = ++i_;
            while (i_ < t_.size() && std::isdigit(static_cast<unsigned char>(t_[i_]))) ++i_;
            if (i_ == fraction) return false;
        }
        if (i_ < t_.size() && (t_[i_] == 'e' || t_[i_] == 'E')) {
            ++i_;
            if (i_ < t_.size() && (t_[i_] == '+' || t_[i_] == '-')) ++i_;
            const size_t exponent = i_;
            while (i_ < t_.size() && std::isdigit(static_cast<unsigned char>(t_[i_]))) ++i_;
            if (i_ == exponent) return false;
        }
        return i_ > start;
    }

    std::string_view t_;
    // Next unread byte, shared by all the readers.
    size_t i_ = 0;
};

}  // namespace zan::fuzz
