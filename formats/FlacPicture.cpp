/*
 * Reads a picture block front to back with one cursor; the picture data stays a view into the
 * caller's block, which must outlive the result.
 */
#include "formats/FlacPicture.h"

#include "io/ByteCursor.h"

namespace zan {

std::optional<FlacPicture> ParseFlacPicture(std::span<const uint8_t> block) {
    ByteCursor in(block.data(), block.size());
    FlacPicture p;
    p.type = in.BE32();
    const uint32_t mimeSize = in.BE32();
    if (in.Failed() || !in.Has(mimeSize)) return std::nullopt;
    p.mime = in.Bytes(mimeSize);
    const uint32_t descriptionSize = in.BE32();
    if (in.Failed() || !in.Has(descriptionSize)) return std::nullopt;
    p.description = in.Bytes(descriptionSize);
    p.width = in.BE32();
    p.height = in.BE32();
    in.Skip(8);  // colour depth, palette colours
    const uint32_t dataSize = in.BE32();
    // Bytes left over after the picture data are accepted; only a shortfall is refused.
    if (in.Failed() || dataSize == 0 || !in.Has(dataSize)) return std::nullopt;
    p.data = std::span<const uint8_t>(in.Here(), dataSize);
    return p;
}

}  // namespace zan
