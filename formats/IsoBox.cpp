#include "formats/IsoBox.h"

namespace zan {

std::optional<IsoBox> NextIsoBox(ByteView& parent) {
    if (parent.Left() < 8) return std::nullopt;
    ByteView v = parent;
    const uint64_t start = v.Position();
    uint64_t size = v.BE32();
    const uint32_t type = v.BE32();
    if (size == 1) {
        size = v.BE64();
    } else if (size == 0) {
        size = parent.Left();
    }
    std::array<uint8_t, 16> userType{};
    if (type == FourCC("uuid")) v.Read(userType.data(), userType.size());
    const uint64_t header = v.Position() - start;
    if (v.RanOut() || size < header) return std::nullopt;
    parent.Seek(start);
    ByteView whole = parent.Take(size);
    ByteView payload(whole.Source(), start + header, whole.End());
    return IsoBox{type, start, payload, userType};
}

std::optional<IsoBox> FindIsoBox(ByteView parent, uint32_t type, uint32_t maxBoxes) {
    for (uint32_t i = 0; i < maxBoxes; ++i) {
        std::optional<IsoBox> box = NextIsoBox(parent);
        if (!box) break;
        if (box->type == type) return box;
    }
    return std::nullopt;
}

FullBoxHeader ReadFullBoxHeader(ByteView& payload) {
    FullBoxHeader h;
    h.version = payload.U8();
    h.flags = payload.BE24();
    return h;
}

}  // namespace zan
