// UTF-8 <-> UTF-16 conversion for the command: the library takes UTF-16
// paths and hands back UTF-16 text; the command reads and writes UTF-8.
// The conversions are the library's own text helpers, compiled in.
#pragma once

#include <string>
#include <string_view>

#include "platform/Text.h"

namespace zmi {

using zan::Utf16ToUtf8;
using zan::Utf8ToUtf16;

// Copies well-formed UTF-8 through and replaces ill-formed sequences with
// U+FFFD, so that the result can go into JSON.
inline std::string SanitizeUtf8(std::string_view text) { return Utf16ToUtf8(Utf8ToUtf16(text)); }

}  // namespace zmi
