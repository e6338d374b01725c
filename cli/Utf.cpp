/*
 * Converts text between UTF-8 and UTF-16 and repairs UTF-8. Malformed input does not stop a
 * conversion: the bad part becomes U+FFFD and the rest is still converted. Both functions that
 * read UTF-8 walk the text with DecodeOne, which reports how many bytes to advance, and AppendUtf8
 * writes code points back as bytes.
 */
#include "Utf.h"

#include <cstdint>

namespace zmi {
namespace {

constexpr uint32_t kReplacement = 0xFFFD;

// Decodes one code point at text[i]; sets len to the bytes consumed (at
// least 1) and returns kReplacement with ok = false for an ill-formed
// sequence.
uint32_t DecodeOne(std::string_view text, size_t i, size_t* len, bool* ok) {
    const auto byte = [&](size_t k) { return static_cast<uint8_t>(text[i + k]); };
    // The bounds test comes first, so a sequence cut off by the end of the text fails here instead
    // of reading past it.
    const auto cont = [&](size_t k) { return i + k < text.size() && (byte(k) & 0xC0) == 0x80; };
    const uint8_t b0 = byte(0);
    *len = 1;
    *ok = true;
    if (b0 < 0x80) return b0;
    uint32_t c = 0;
    size_t need = 0;
    uint32_t minimum = 0;
    // 0xC0 and 0xC1 are left out because they could only start overlong forms. Stray continuation
    // bytes and 0xF5 upwards match no branch either and are rejected as single bytes.
    if (b0 >= 0xC2 && b0 <= 0xDF) {
        c = b0 & 0x1Fu;
        need = 1;
        minimum = 0x80;
    } else if (b0 >= 0xE0 && b0 <= 0xEF) {
        c = b0 & 0x0Fu;
        need = 2;
        minimum = 0x800;
    } else if (b0 >= 0xF0 && b0 <= 0xF4) {
        c = b0 & 0x07u;
        need = 3;
        minimum = 0x10000;
    } else {
        *ok = false;
        return kReplacement;
    }
    for (size_t k = 1; k <= need; ++k) {
        if (!cont(k)) {
            // A truncated sequence consumes only the bytes that belonged to it.
            *len = k;
            *ok = false;
            return kReplacement;
        }
        // Each continuation byte adds six bits: E2 82 AC goes from 0x2 to 0x82 to 0x20AC.
        c = (c << 6) | (byte(k) & 0x3Fu);
    }
    *len = need + 1;
    // Well-shaped sequences can still be invalid: E0 80 80 is overlong, ED A0 80 is a surrogate
    // and F4 90 80 80 lies above 0x10FFFF. len is already set, so the whole sequence becomes one
    // replacement.
    if (c < minimum || c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF)) {
        *ok = false;
        return kReplacement;
    }
    return c;
}

// Expects a code point up to 0x10FFFF that is not a surrogate and does not check this; the callers
// replace bad values first.
void AppendUtf8(std::string& out, uint32_t c) {
    if (c < 0x80) {
        out.push_back(static_cast<char>(c));
    } else if (c < 0x800) {
        out.push_back(static_cast<char>(0xC0 | (c >> 6)));
        out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
    } else if (c < 0x10000) {
        out.push_back(static_cast<char>(0xE0 | (c >> 12)));
        out.push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
    } else {
        out.push_back(static_cast<char>(0xF0 | (c >> 18)));
        out.push_back(static_cast<char>(0x80 | ((c >> 12) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
    }
}

}  // namespace

std::u16string Utf8ToUtf16(std::string_view text, bool* valid) {
    std::u16string out;
    // Enough for any input, since one unit comes from at least one byte and a pair from four.
    out.reserve(text.size());
    bool allOk = true;
    for (size_t i = 0; i < text.size();) {
        size_t len = 1;
        bool ok = true;
        const uint32_t c = DecodeOne(text, i, &len, &ok);
        allOk = allOk && ok;
        if (c >= 0x10000) {
            // Code points above 0xFFFF need a surrogate pair: 0x1F600 less 0x10000 is 0xF600,
            // which splits into D83D and DE00.
            out.push_back(static_cast<char16_t>(0xD800 + ((c - 0x10000) >> 10)));
            out.push_back(static_cast<char16_t>(0xDC00 + ((c - 0x10000) & 0x3FF)));
        } else {
            out.push_back(static_cast<char16_t>(c));
        }
        i += len;
    }
    if (valid != nullptr) *valid = allOk;
    return out;
}

std::string Utf16ToUtf8(std::u16string_view text) {
    std::string out;
    out.reserve(text.size());
    for (size_t i = 0; i < text.size(); ++i) {
        uint32_t c = text[i];
        // A high surrogate counts only with a low one right after it; the extra ++i then skips the
        // low half. A lone half of either kind falls through to the replacement.
        if (c >= 0xD800 && c <= 0xDBFF && i + 1 < text.size() && text[i + 1] >= 0xDC00 && text[i + 1] <= 0xDFFF) {
            c = 0x10000 + ((c - 0xD800) << 10) + (static_cast<uint32_t>(text[i + 1]) - 0xDC00);
            ++i;
        } else if (c >= 0xD800 && c <= 0xDFFF) {
            c = kReplacement;
        }
        AppendUtf8(out, c);
    }
    return out;
}

std::string SanitizeUtf8(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    for (size_t i = 0; i < text.size();) {
        size_t len = 1;
        bool ok = true;
        const uint32_t c = DecodeOne(text, i, &len, &ok);
        if (ok) {
            // Valid sequences are copied byte for byte. A bad one becomes the three bytes of
            // U+FFFD, so the result can be longer than the input.
            out.append(text.substr(i, len));
        } else {
            AppendUtf8(out, c);
        }
        i += len;
    }
    return out;
}

}  // namespace zmi
