// Private-profile (INI) file parsing, shared by the POSIX implementation
// and the tests. Windows uses the system calls instead.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace zan::platform {

// Finds key in section of INI text; both compared case-insensitively,
// value trimmed of blanks and of one pair of enclosing quotes.
std::optional<std::u16string> IniLookup(std::u16string_view text, std::u16string_view section,
                                        std::u16string_view key);

// The integer rule of the private-profile integer call: optional sign,
// then decimal digits (or 0x hex); anything else stops the number.
uint32_t IniParseInt(std::u16string_view value);

}  // namespace zan::platform
