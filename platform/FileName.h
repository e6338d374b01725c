// The parts of a file name that the library and its components look at.
#pragma once

#include <string_view>

namespace zan {

// The text after the last dot of the file-name component (folders do not
// count; both slash forms and the drive colon separate folders). Empty when
// there is none.
std::u16string_view GetExtension(std::u16string_view path);

}  // namespace zan
