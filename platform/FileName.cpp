/*
 * Finds the extension in place: the result is a view into the caller's path, not a copy.
 */
#include "platform/FileName.h"

namespace zan {

std::u16string_view GetExtension(std::u16string_view path) {
    const size_t nul = path.find(u'\0');
    if (nul != std::u16string_view::npos) path = path.substr(0, nul);
    const size_t separator = path.find_last_of(u"/\\:");
    const size_t nameStart = separator == std::u16string_view::npos ? 0 : separator + 1;
    const size_t dot = path.find_last_of(u'.');
    // The dot in "a.b/c" lies before nameStart, so it gives no extension.
    if (dot == std::u16string_view::npos || dot < nameStart) return {};
    return path.substr(dot + 1);
}

}  // namespace zan
