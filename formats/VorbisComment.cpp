#include "formats/VorbisComment.h"

#include <algorithm>

#include "io/ByteCursor.h"

namespace zan {

std::optional<VorbisComments> ParseVorbisComments(std::span<const uint8_t> block) {
    ByteCursor in(block.data(), block.size());
    VorbisComments out;
    const uint32_t vendorSize = in.LE32();
    if (in.Failed() || !in.Has(vendorSize)) return std::nullopt;
    out.vendor = in.Bytes(vendorSize);
    const uint32_t count = in.LE32();
    if (in.Failed()) return std::nullopt;
    // Every field takes at least its 4-byte length: a count beyond what the
    // block can hold is cut before anything is reserved for it.
    const size_t fields = std::min<size_t>({count, in.Left() / 4, kMaxVorbisFields});
    out.fields.reserve(fields);
    for (size_t i = 0; i < fields; ++i) {
        const uint32_t size = in.LE32();
        if (in.Failed() || !in.Has(size)) break;
        const std::string_view field = in.Bytes(size);
        const size_t eq = field.find('=');
        if (eq == std::string_view::npos || eq == 0) continue;
        out.fields.push_back({field.substr(0, eq), field.substr(eq + 1)});
    }
    return out;
}

}  // namespace zan
