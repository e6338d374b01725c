/*
 * Looks up values in INI text held in memory and converts them to integers. The lookup scans line
 * by line, remembering only whether the current section is the wanted one, and returns the first
 * matching key. The integer parser is separate and takes a value as text, such as one the lookup
 * returned.
 */
#include "platform/Ini.h"

#include <cstdint>

#include "platform/Text.h"

namespace zan::platform {
namespace {

std::u16string_view Trim(std::u16string_view s) {
    auto blank = [](char16_t c) { return c == u' ' || c == u'\t' || c == u'\r' || c == u'\n'; };
    while (!s.empty() && blank(s.front())) s.remove_prefix(1);
    while (!s.empty() && blank(s.back())) s.remove_suffix(1);
    return s;
}

}  // namespace

std::optional<std::u16string> IniLookup(std::u16string_view text, std::u16string_view section,
                                        std::u16string_view key) {
    bool inSection = false;
    size_t pos = 0;
    while (pos <= text.size()) {
        size_t end = text.find(u'\n', pos);
        if (end == std::u16string_view::npos) end = text.size();
        std::u16string_view line = Trim(text.substr(pos, end - pos));
        pos = end + 1;
        if (line.empty() || line.front() == u';') continue;
        if (line.front() == u'[') {
            const size_t close = line.find(u']');
            if (close == std::u16string_view::npos) continue;
            // A section that appears twice is searched in both places, as each header sets the
            // flag anew.
            inSection = EqualsNoCase(Trim(line.substr(1, close - 1)), section);
            continue;
        }
        if (!inSection) continue;
        const size_t eq = line.find(u'=');
        if (eq == std::u16string_view::npos) continue;
        if (!EqualsNoCase(Trim(line.substr(0, eq)), key)) continue;
        std::u16string_view value = Trim(line.substr(eq + 1));
        // The length test leaves a lone quote as it is. Blanks inside the quotes survive, since
        // trimming came first.
        if (value.size() >= 2 && (value.front() == u'"' || value.front() == u'\'') && value.back() == value.front()) {
            value = value.substr(1, value.size() - 2);
        }
        return std::u16string(value);
    }
    return std::nullopt;
}

uint32_t IniParseInt(std::u16string_view value) {
    size_t i = 0;
    bool negative = false;
    if (i < value.size() && (value[i] == u'-' || value[i] == u'+')) {
        negative = value[i] == u'-';
        ++i;
    }
    uint32_t n = 0;
    // Hex needs the x but no digit after it: 0x1F gives 1 * 16 + 15 = 31, and a bare 0x gives 0.
    if (i + 1 < value.size() && value[i] == u'0' && (value[i + 1] == u'x' || value[i + 1] == u'X')) {
        for (i += 2; i < value.size(); ++i) {
            const char16_t c = value[i];
            uint32_t d;
            if (c >= u'0' && c <= u'9') d = c - u'0';
            else if (c >= u'a' && c <= u'f') d = c - u'a' + 10;
            else if (c >= u'A' && c <= u'F') d = c - u'A' + 10;
            else break;
            n = n * 16 + d;
        }
    } else {
        for (; i < value.size() && value[i] >= u'0' && value[i] <= u'9'; ++i) n = n * 10 + (value[i] - u'0');
    }
    // Negation is modulo 2^32, so -1 gives 4294967295; too many digits wrap the same way.
    return negative ? static_cast<uint32_t>(0u - n) : n;
}

}  // namespace zan::platform
