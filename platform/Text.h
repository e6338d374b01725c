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

// File names on POSIX are bytes, UTF-8 by convention. In UTF-16 a byte that
// is not part of well-formed UTF-8 is carried as the lone surrogate
// U+DC00 + byte (U+DC80 to U+DCFF), and turns back into that byte, so every
// name reaches the system as it was given (Python's file names use the same
// form). Elsewhere a lone surrogate becomes U+FFFD as in Utf16ToUtf8.
std::u16string NativeNameToUtf16(std::string_view bytes);
std::string Utf16ToNativeName(std::u16string_view name);

// Case-insensitive comparison of ASCII letters in UTF-16 text.
bool EqualsNoCase(std::u16string_view a, std::u16string_view b);

}  // namespace zan
