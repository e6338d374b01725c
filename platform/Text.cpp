/*
 * Converts text between UTF-8, UTF-16 and two single-byte encodings, and carries file names that
 * are not valid UTF-8 through UTF-16 and back. Each function builds its result from the view it is
 * given and keeps no state between calls, so the order of calls does not matter. The two file-name
 * conversions rest on the plain ones: they pass well-formed stretches on and handle only the stray
 * bytes themselves. For that, WellFormedUtf8At must accept exactly the sequences that Utf8ToUtf16
 * decodes, so a change to one check belongs in the other too.
 */
#include "platform/Text.h"

#include <cstdint>

namespace zan {

std::string Utf16ToUtf8(std::u16string_view text) {
    std::string out;
    out.reserve(text.size());
    for (size_t i = 0; i < text.size(); ++i) {
        uint32_t c = text[i];
        // A high surrogate joins the unit after it only when that is a low surrogate: D83D DE00
        // gives 0x10000 + (0x3D << 10) + 0x200 = U+1F600. The bounds test comes before text[i + 1]
        // is read.
        if (c >= 0xD800 && c <= 0xDBFF && i + 1 < text.size() && text[i + 1] >= 0xDC00 && text[i + 1] <= 0xDFFF) {
            c = 0x10000 + ((c - 0xD800) << 10) + (static_cast<uint32_t>(text[i + 1]) - 0xDC00);
            ++i;
        } else if (c >= 0xD800 && c <= 0xDFFF) {
            c = 0xFFFD;
        }
        if (c < 0x80) {
            out.push_back(static_cast<char>(c));
        } else if (c < 0x800) {
            out.push_back(static_cast<char>(0xC0 | (c >> 6)));
            out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
        } else if (c < 0x10000) {
            // For U+20AC the three bytes are E2 82 AC: the top 4 bits, then 6 and 6.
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
    return out;
}

std::u16string Utf8ToUtf16(std::string_view text, bool* valid) {
    if (valid != nullptr) *valid = true;
    std::u16string out;
    out.reserve(text.size());
    size_t i = 0;
    while (i < text.size()) {
        const auto b0 = static_cast<uint8_t>(text[i]);
        uint32_t c = 0;
        // With len left at 1, a bad lead byte or a cut-off sequence costs one byte and decoding
        // resumes at the next. A sequence of complete shape but forbidden value is skipped whole:
        // ED A0 80 gives one U+FFFD, while a final E2 82 gives two.
        size_t len = 1;
        bool wellFormed = false;
        auto cont = [&](size_t k) { return i + k < text.size() && (static_cast<uint8_t>(text[i + k]) & 0xC0) == 0x80; };
        auto at = [&](size_t k) { return static_cast<uint32_t>(static_cast<uint8_t>(text[i + k]) & 0x3F); };
        if (b0 < 0x80) {
            c = b0;
            wellFormed = true;
        } else if (b0 >= 0xC2 && b0 < 0xE0 && cont(1)) {
            c = ((b0 & 0x1Fu) << 6) | at(1);
            len = 2;
            wellFormed = true;
        } else if (b0 >= 0xE0 && b0 < 0xF0 && cont(1) && cont(2)) {
            c = ((b0 & 0x0Fu) << 12) | (at(1) << 6) | at(2);
            len = 3;
            // Refuses values that fit in two bytes (overlong forms) and encoded surrogates; the
            // lead byte alone does not rule them out.
            wellFormed = c >= 0x800 && !(c >= 0xD800 && c <= 0xDFFF);
        } else if (b0 >= 0xF0 && b0 < 0xF5 && cont(1) && cont(2) && cont(3)) {
            c = ((b0 & 0x07u) << 18) | (at(1) << 12) | (at(2) << 6) | at(3);
            len = 4;
            wellFormed = c >= 0x10000 && c <= 0x10FFFF;
        }
        if (!wellFormed) {
            c = 0xFFFD;
            if (valid != nullptr) *valid = false;
        }
        if (c >= 0x10000) {
            // The reverse of the pairing in Utf16ToUtf8: U+1F600 leaves 0xF600, whose upper ten
            // bits give D83D and lower ten DE00.
            out.push_back(static_cast<char16_t>(0xD800 + ((c - 0x10000) >> 10)));
            out.push_back(static_cast<char16_t>(0xDC00 + ((c - 0x10000) & 0x3FF)));
        } else {
            out.push_back(static_cast<char16_t>(c));
        }
        i += len;
    }
    return out;
}

namespace {

// Length of the well-formed UTF-8 sequence at text[i], 0 when there is none.
size_t WellFormedUtf8At(std::string_view text, size_t i) {
    // This reads without a bounds check, so i must be inside text; cont checks the bounds before
    // it calls it for later bytes.
    const auto at = [&](size_t k) { return static_cast<uint8_t>(text[i + k]); };
    const auto cont = [&](size_t k) { return i + k < text.size() && (at(k) & 0xC0) == 0x80; };
    const uint8_t b0 = at(0);
    if (b0 < 0x80) return 1;
    if (b0 >= 0xC2 && b0 < 0xE0) return cont(1) ? 2 : 0;
    if (b0 >= 0xE0 && b0 < 0xF0) {
        if (!cont(1) || !cont(2)) return 0;
        const uint32_t c = ((b0 & 0x0Fu) << 12) | ((at(1) & 0x3Fu) << 6) | (at(2) & 0x3Fu);
        return c >= 0x800 && !(c >= 0xD800 && c <= 0xDFFF) ? 3 : 0;
    }
    if (b0 >= 0xF0 && b0 < 0xF5) {
        if (!cont(1) || !cont(2) || !cont(3)) return 0;
        const uint32_t c = ((b0 & 0x07u) << 18) | ((at(1) & 0x3Fu) << 12) | ((at(2) & 0x3Fu) << 6) | (at(3) & 0x3Fu);
        return c >= 0x10000 && c <= 0x10FFFF ? 4 : 0;
    }
    return 0;
}

}  // namespace

std::u16string NativeNameToUtf16(std::string_view bytes) {
    std::u16string out;
    out.reserve(bytes.size());
    size_t i = 0;
    while (i < bytes.size()) {
        const size_t n = WellFormedUtf8At(bytes, i);
        if (n == 0) {
            // Only bytes from 0x80 up get here, since ASCII is well formed by itself. A lone 0xE9
            // becomes U+DCE9.
            out.push_back(static_cast<char16_t>(0xDC00 + static_cast<uint8_t>(bytes[i])));
            ++i;
            continue;
        }
        out += Utf8ToUtf16(bytes.substr(i, n));
        i += n;
    }
    return out;
}

std::string Utf16ToNativeName(std::u16string_view name) {
    std::string out;
    out.reserve(name.size());
    size_t begin = 0;
    for (size_t i = 0; i < name.size(); ++i) {
        const char16_t c = name[i];
        // A low surrogate right after a high one is half of a real character, not a carried byte:
        // D83D DC80 is U+1F480 and stays in the run for Utf16ToUtf8.
        const bool escapedByte = c >= 0xDC80 && c <= 0xDCFF && (i == 0 || name[i - 1] < 0xD800 || name[i - 1] > 0xDBFF);
        if (!escapedByte) continue;
        // The run before the byte is converted first to keep the order; it is empty when two
        // carried bytes are adjacent.
        out += Utf16ToUtf8(name.substr(begin, i - begin));
        out.push_back(static_cast<char>(c - 0xDC00));
        begin = i + 1;
    }
    out += Utf16ToUtf8(name.substr(begin));
    return out;
}

std::u16string Latin1ToUtf16(std::string_view text) {
    std::u16string out;
    out.reserve(text.size());
    // The step through uint8_t prevents sign extension where char is signed: 0xE9 must give
    // U+00E9, not U+FFE9.
    for (char ch : text) out.push_back(static_cast<char16_t>(static_cast<uint8_t>(ch)));
    return out;
}

std::u16string Windows1252ToUtf16(std::string_view text) {
    // 0x80..0x9F; undefined positions map to themselves as Windows does.
    static constexpr char16_t kHigh[32] = {
        0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
        0x2039, 0x0152, 0x008D, 0x017D, 0x008F, 0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
        0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178};
    std::u16string out;
    out.reserve(text.size());
    for (char ch : text) {
        const auto b = static_cast<uint8_t>(ch);
        out.push_back(b >= 0x80 && b < 0xA0 ? kHigh[b - 0x80] : static_cast<char16_t>(b));
    }
    return out;
}

bool EqualsNoCase(std::u16string_view a, std::u16string_view b) {
    // Equal lengths also keep b[i] in range in the loop below.
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i) {
        char16_t x = a[i];
        char16_t y = b[i];
        // Only A to Z are folded, independent of locale, so accented letters must match exactly.
        if (x >= u'A' && x <= u'Z') x = static_cast<char16_t>(x + 32);
        if (y >= u'A' && y <= u'Z') y = static_cast<char16_t>(y + 32);
        if (x != y) return false;
    }
    return true;
}

}  // namespace zan
