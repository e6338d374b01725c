#include "platform/win32/LongPath.h"

#include <windows.h>

namespace zan::platform {
namespace {

// MAX_PATH less room for an 8.3 file name: the limit of the folder calls,
// the lowest of the short-path limits.
constexpr size_t kShortPathUnits = MAX_PATH - 12;

bool HasPrefix(std::u16string_view path) {
    return path.size() >= 4 && path[0] == u'\\' && path[1] == u'\\' && (path[2] == u'?' || path[2] == u'.') &&
           path[3] == u'\\';
}

}  // namespace

bool NeedsLongForm(std::u16string_view path) { return path.size() >= kShortPathUnits && !HasPrefix(path); }

std::wstring SystemPath(std::u16string_view path) {
    std::wstring given(path.begin(), path.end());
    if (!NeedsLongForm(path)) return given;
    std::wstring full(given.size() + MAX_PATH, L'\0');
    for (;;) {
        const DWORD n = ::GetFullPathNameW(given.c_str(), static_cast<DWORD>(full.size()), full.data(), nullptr);
        if (n == 0) return given;
        if (n < full.size()) {
            full.resize(n);
            break;
        }
        full.resize(n + 1);
    }
    if (full.size() >= 2 && full[0] == L'\\' && full[1] == L'\\') return L"\\\\?\\UNC\\" + full.substr(2);
    return L"\\\\?\\" + full;
}

}  // namespace zan::platform
