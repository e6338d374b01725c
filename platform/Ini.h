// Private-profile (INI) files, read by the library itself on every system
// with the rules of the Windows private-profile calls (the tests hold the
// two side by side): the system calls take no path of MAX_PATH units or
// more, and the INI files sit beside the library, wherever that is.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace zan::platform {

// Finds key in section of INI text; both compared case-insensitively,
// value trimmed of blanks and of one pair of enclosing quotes. The first
// copy of the section and the first copy of the key in it count.
std::optional<std::u16string> IniLookup(std::u16string_view text, std::u16string_view section,
                                        std::u16string_view key);

// The integer rule of the private-profile integer call: optional sign,
// then decimal digits (or 0x hex); anything else stops the number.
uint32_t IniParseInt(std::u16string_view value);

// The text of an INI file: UTF-16 after the byte-order mark FF FE, UTF-8
// after EF BB BF, else IniBytesToText.
std::u16string IniText(std::string_view bytes);

// A file without a byte-order mark (per system): the ANSI code page on
// Windows, as the private-profile calls read it; UTF-8 elsewhere.
std::u16string IniBytesToText(std::string_view bytes);

}  // namespace zan::platform
