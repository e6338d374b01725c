// UTF-16 / UTF-8 conversions shared by the platform layer and the core.
#pragma once

#include <string>
#include <string_view>

namespace zan {

std::string Utf16ToUtf8(std::u16string_view text);
// Invalid sequences become U+FFFD; *valid, when given, tells whether the
// input was well formed.
std::u16string Utf8ToUtf16(std::string_view text, bool* valid = nullptr);
// ASCII-only widening (bytes above 0x7F kept as their code point).
std::u16string Latin1ToUtf16(std::string_view text);
// Windows-1252 to UTF-16 (the 0x80-0x9F range mapped as Windows does).
std::u16string Windows1252ToUtf16(std::string_view text);

// Case-insensitive comparison of ASCII letters in UTF-16 text.
bool EqualsNoCase(std::u16string_view a, std::u16string_view b);

}  // namespace zan
