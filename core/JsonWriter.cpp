/*
 * Writes JSON piece by piece and places the commas with two flags instead of a stack. needComma_
 * tells that something already stands in the current container; afterKey_ tells that the next
 * value belongs to the key just written. Keys, values and opening brackets pass through Separate
 * before their own text. Nesting is not checked, so callers must pair Open with Close and follow
 * each Key with exactly one value.
 */
#include "core/JsonWriter.h"

#include <charconv>
#include <cmath>
#include <cstring>

namespace zan {

// For {"a":1,"b":2} the first key finds needComma_ false and sets it, the 1 only clears afterKey_,
// and the second key then puts the comma.
void JsonWriter::Separate() {
    if (afterKey_) {
        afterKey_ = false;
        return;
    }
    if (needComma_) Put(',');
    needComma_ = true;
}

void JsonWriter::Open(char c) {
    Separate();
    Put(c);
    needComma_ = false;
}

void JsonWriter::Close(char c) {
    Put(c);
    // The container just closed counts as one value of the one around it, whatever needComma_ was
    // inside.
    needComma_ = true;
}

// The name is written without escaping, so it must hold no quote, backslash or control character.
void JsonWriter::Key(std::string_view name) {
    Separate();
    // "name": in one piece; names are short.
    char text[80];
    // The 3 covers two quotes and the colon, so names up to 77 bytes take this path; longer ones
    // give the same output in three pieces.
    if (name.size() + 3 <= sizeof text) {
        text[0] = '"';
        std::memcpy(text + 1, name.data(), name.size());
        text[name.size() + 1] = '"';
        text[name.size() + 2] = ':';
        Put(std::string_view(text, name.size() + 3));
    } else {
        Put('"');
        Put(name);
        Put("\":");
    }
    afterKey_ = true;
}

// The text goes out unchanged and must already be one complete JSON value.
void JsonWriter::Raw(std::string_view text) {
    Separate();
    Put(text);
}

// One code point inside a string, escaped where JSON requires it.
void JsonWriter::PutCodePoint(uint32_t c) {
    static const char kHex[] = "0123456789abcdef";
    switch (c) {
        case '"': return Put("\\\"");
        case '\\': return Put("\\\\");
        case '\n': return Put("\\n");
        case '\r': return Put("\\r");
        case '\t': return Put("\\t");
        default: break;
    }
    if (c < 0x20 || c == 0x7F) {
        Put("\\u00");
        Put(kHex[c >> 4]);
        Put(kHex[c & 15]);
    } else if (c < 0x80) {
        Put(static_cast<char>(c));
    } else if (c < 0x800) {
        Put(static_cast<char>(0xC0 | (c >> 6)));
        Put(static_cast<char>(0x80 | (c & 0x3F)));
    } else if (c < 0x10000) {
        Put(static_cast<char>(0xE0 | (c >> 12)));
        Put(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
        Put(static_cast<char>(0x80 | (c & 0x3F)));
    } else {
        Put(static_cast<char>(0xF0 | (c >> 18)));
        Put(static_cast<char>(0x80 | ((c >> 12) & 0x3F)));
        Put(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
        Put(static_cast<char>(0x80 | (c & 0x3F)));
    }
}

void JsonWriter::String(std::u16string_view text) {
    Separate();
    Put('"');
    for (size_t i = 0; i < text.size(); ++i) {
        uint32_t c = text[i];
        if (IsPlain(c)) {
            Put(static_cast<char>(c));
            continue;
        }
        if (c >= 0xD800 && c <= 0xDBFF && i + 1 < text.size() && text[i + 1] >= 0xDC00 && text[i + 1] <= 0xDFFF) {
            // Each half carries ten bits: D83D DE00 gives 0x10000 + 0xF400 + 0x200 = 0x1F600. The
            // extra ++i skips the second half.
            c = 0x10000 + ((c - 0xD800) << 10) + (static_cast<uint32_t>(text[i + 1]) - 0xDC00);
            ++i;
        } else if (c >= 0xD800 && c <= 0xDFFF) {
            // A half without its partner has no UTF-8 form. Only this unit is replaced; the next
            // is read on its own.
            c = 0xFFFD;
        }
        PutCodePoint(c);
    }
    Put('"');
}

// Decodes UTF-8 to write each code point again: overlong forms, surrogates
// and cut sequences become U+FFFD, one per bad byte.
void JsonWriter::Utf8String(std::string_view text) {
    Separate();
    Put('"');
    size_t i = 0;
    while (i < text.size()) {
        // A run of plain ASCII in one piece.
        size_t run = i;
        while (run < text.size() && IsPlain(static_cast<unsigned char>(text[run]))) ++run;
        if (run > i) {
            Put(text.substr(i, run - i));
            i = run;
            continue;
        }
        const auto b = static_cast<unsigned char>(text[i]);
        uint32_t c = 0xFFFD;
        size_t used = 1;
        // Number of bytes that must follow the lead byte. 4 marks a byte that cannot start a
        // sequence, such as a stray 0x80 or 0xFF, and leaves c at U+FFFD.
        const size_t extra = b < 0x80 ? 0 : (b & 0xE0) == 0xC0 ? 1 : (b & 0xF0) == 0xE0 ? 2 : (b & 0xF8) == 0xF0 ? 3 : 4;
        if (extra == 0) {
            c = b;
        } else if (extra < 4 && i + extra < text.size()) {
            // The mask keeps the lead byte's payload: 0x1F, 0x0F or 0x07 for one, two or three
            // following bytes.
            uint32_t value = b & (0x3F >> extra);
            bool ok = true;
            for (size_t k = 1; k <= extra; ++k) {
                const auto next = static_cast<unsigned char>(text[i + k]);
                if ((next & 0xC0) != 0x80) {
                    ok = false;
                    break;
                }
                value = (value << 6) | (next & 0x3F);
            }
            static const uint32_t kSmallest[] = {0, 0x80, 0x800, 0x10000};
            // kSmallest refuses overlong forms: C0 80 decodes to 0, below 0x80. used then stays 1,
            // so the 80 is examined next and becomes a second U+FFFD.
            if (ok && value >= kSmallest[extra] && value <= 0x10FFFF && (value < 0xD800 || value > 0xDFFF)) {
                c = value;
                used = extra + 1;
            }
        }
        PutCodePoint(c);
        i += used;
    }
    Put('"');
}

void JsonWriter::Unsigned(uint64_t value) {
    // The longest 64-bit number has 20 characters, sign included, so to_chars cannot run out of
    // room.
    char text[24];
    const auto result = std::to_chars(text, text + sizeof text, value);
    Raw(std::string_view(text, static_cast<size_t>(result.ptr - text)));
}

void JsonWriter::Signed(int64_t value) {
    char text[24];
    const auto result = std::to_chars(text, text + sizeof text, value);
    Raw(std::string_view(text, static_cast<size_t>(result.ptr - text)));
}

void JsonWriter::Double(double value) {
    // JSON has no NaN or infinity; writing null still gives a preceding key its value.
    if (!std::isfinite(value)) return Null();
    // The shortest text that reads back as the same double.
    char text[64];
    // to_chars ignores the locale, so the decimal separator is a point everywhere.
    const auto result = std::to_chars(text, text + sizeof text, value);
    Raw(std::string_view(text, static_cast<size_t>(result.ptr - text)));
}

void JsonWriter::Base64(const uint8_t* bytes, size_t size) {
    static const char kDigits[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    Separate();
    Put('"');
    size_t i = 0;
    // Three bytes make four digits of six bits each. With size 0 neither this loop nor the tail
    // runs, and the result is an empty string.
    for (; i + 3 <= size; i += 3) {
        const uint32_t group = (uint32_t{bytes[i]} << 16) | (uint32_t{bytes[i + 1]} << 8) | bytes[i + 2];
        Put(kDigits[group >> 18]);
        Put(kDigits[(group >> 12) & 63]);
        Put(kDigits[(group >> 6) & 63]);
        Put(kDigits[group & 63]);
    }
    if (i < size) {
        const bool two = i + 1 < size;
        // Missing bytes count as zero bits and '=' fills the group to four: 4D alone gives "TQ==",
        // 4D 61 gives "TWE=".
        const uint32_t group = (uint32_t{bytes[i]} << 16) | (two ? uint32_t{bytes[i + 1]} << 8 : 0);
        Put(kDigits[group >> 18]);
        Put(kDigits[(group >> 12) & 63]);
        Put(two ? kDigits[(group >> 6) & 63] : '=');
        Put('=');
    }
    Put('"');
}

}  // namespace zan
