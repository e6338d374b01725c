/*
 * Decodes UTF-16LE strings whose byte length the caller already knows, allocating no more than the
 * view can supply.
 */
#include "parsers/asf/AsfObjects.h"

#include <algorithm>
#include <vector>

namespace zan::asf {

std::u16string ReadUtf16Prefix(ByteView& view, uint64_t byteLength, uint64_t maxUnits) {
    // For byteLength 7, maxUnits 10 and 5 bytes left this is min(6, 20, 4) = 4, two units. Being
    // even, it keeps 2 * i + 1 in range below.
    const uint64_t keep = std::min({byteLength / 2 * 2, maxUnits * 2, view.Left() / 2 * 2});
    std::vector<uint8_t> bytes(static_cast<size_t>(keep));
    view.Read(bytes.data(), bytes.size());
    view.Skip(byteLength - keep);
    std::u16string text(bytes.size() / 2, u'\0');
    for (size_t i = 0; i < text.size(); ++i) {
        text[i] = static_cast<char16_t>(bytes[2 * i] | (bytes[2 * i + 1] << 8));
    }
    // Strings are stored with their terminating NUL; the text ends there.
    const size_t nul = text.find(u'\0');
    if (nul != std::u16string::npos) text.resize(nul);
    return text;
}

std::u16string ReadUtf16(ByteView& view, uint64_t byteLength) {
    return ReadUtf16Prefix(view, byteLength, byteLength / 2);
}

}  // namespace zan::asf
