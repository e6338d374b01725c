// UTF-8 <-> UTF-16 conversion for the command. The library takes UTF-16
// paths and hands back UTF-16 text; the command reads and writes UTF-8.
#pragma once

#include <string>
#include <string_view>

namespace zmi {

// Decodes UTF-8; every ill-formed sequence (stray continuation byte,
// overlong form, encoded surrogate, beyond U+10FFFF, truncated) becomes one
// U+FFFD. *valid, when given, tells whether the input was well formed.
std::u16string Utf8ToUtf16(std::string_view text, bool* valid = nullptr);

// Encodes UTF-16; an unpaired surrogate becomes U+FFFD.
std::string Utf16ToUtf8(std::u16string_view text);

// Copies well-formed UTF-8 through and replaces ill-formed sequences with
// U+FFFD, so that the result can go into JSON.
std::string SanitizeUtf8(std::string_view text);

}  // namespace zmi
