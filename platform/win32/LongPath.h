// Paths as the wide-character Windows calls take them, whatever their
// length.
#pragma once

#include <string>
#include <string_view>

namespace zan::platform {

// A path of fewer than 248 units goes as it is. A longer one gets the
// extended-length form (\\?\C:\..., \\?\UNC\server\share\...), which the
// file, attribute and module calls take up to 32767 units, made from its
// full path so that relative parts, "." and "..", and forward slashes are
// resolved first as the system resolves them in a short path. A path that
// already has the form (or the device form \\.\) goes as it is.
std::wstring SystemPath(std::u16string_view path);

// True when SystemPath gives path another form.
bool NeedsLongForm(std::u16string_view path);

}  // namespace zan::platform
