/*
 * Decodes the numbers and values of an EBML tree and steps through sibling elements. A header read
 * derives the length from the first byte, gathers the remaining bytes, and keeps the marker bit
 * for identifiers but strips it for sizes. EbmlWalk repeats this on its own copy of the parent
 * view, handing out one clamped view per child, so the caller's view does not move.
 */
#include "parsers/mkv/Ebml.h"

#include <bit>
#include <cstring>

namespace zan {
namespace {

// Length of a variable-length number from its first byte, 0 when the byte
// has no marker bit within maxLength.
uint32_t CodedLength(uint8_t first, uint32_t maxLength) {
    // 0x1A has three leading zero bits and so starts a 4-byte number; 0x08 would need five bytes
    // and is refused when maxLength is 4.
    const uint32_t length = static_cast<uint32_t>(std::countl_zero(first)) + 1;
    return first != 0 && length <= maxLength ? length : 0;
}

// The bytes of a variable-length number; first already read.
bool ReadCoded(ByteView& view, uint8_t first, uint32_t length, uint64_t* out) {
    // The longest form has 8 bytes, so at most 7 follow the first. The marker stays in the result:
    // 0x42 0x82 becomes 0x4282.
    uint8_t rest[7] = {};
    if (length > 1 && !view.Read(rest, length - 1)) return false;
    uint64_t value = first;
    for (uint32_t i = 0; i + 1 < length; ++i) value = (value << 8) | rest[i];
    *out = value;
    return true;
}

}  // namespace

bool ReadEbmlHeader(ByteView& view, EbmlHeader* out) {
    const uint64_t start = view.Position();
    const uint8_t first = view.U8();
    if (view.RanOut()) return false;
    const uint32_t idLength = CodedLength(first, 4);
    uint64_t id = 0;
    if (idLength == 0 || !ReadCoded(view, first, idLength, &id)) {
        // With the view at its end, a caller that goes on reading cannot take the bytes after a
        // bad identifier for another element.
        view.Seek(view.End());
        return false;
    }
    uint64_t size = 0;
    if (!ReadEbmlSize(view, &size)) return false;
    out->id = static_cast<uint32_t>(id);
    out->size = size;
    out->length = static_cast<uint32_t>(view.Position() - start);
    return true;
}

bool ReadEbmlSize(ByteView& view, uint64_t* out) {
    const uint8_t first = view.U8();
    if (view.RanOut()) return false;
    // Sizes may take 8 bytes where identifiers stop at 4. 0x40 0x7F has length 2 and is gathered
    // as 0x407F; keeping the low 14 bits gives 127.
    const uint32_t length = CodedLength(first, 8);
    uint64_t coded = 0;
    if (length == 0 || !ReadCoded(view, first, length, &coded)) {
        view.Seek(view.End());
        return false;
    }
    // Clear the marker bit: the value has 7 bits per byte of length.
    *out = coded & (~uint64_t{0} >> (64 - 7 * length));
    return true;
}

std::optional<uint64_t> ReadEbmlUInt(ByteView data) {
    const uint64_t size = data.Size();
    if (size == 0 || size > 8) return std::nullopt;
    uint8_t bytes[8] = {};
    if (!data.Read(bytes, static_cast<size_t>(size))) return std::nullopt;
    uint64_t value = 0;
    for (uint64_t i = 0; i < size; ++i) value = (value << 8) | bytes[i];
    return value;
}

std::optional<int64_t> ReadEbmlDate(ByteView data) {
    // ReadEbmlUInt also accepts shorter data, but only a full 8 bytes puts the sign into bit 63
    // for the cast below.
    if (data.Size() != 8) return std::nullopt;
    const std::optional<uint64_t> bits = ReadEbmlUInt(data);
    if (!bits) return std::nullopt;
    return static_cast<int64_t>(*bits);
}

std::optional<double> ReadEbmlFloat(ByteView data) {
    switch (data.Size()) {
        case 0:
            return 0.0;
        case 4: {
            const uint32_t bits = data.BE32();
            if (data.RanOut()) return std::nullopt;
            return static_cast<double>(std::bit_cast<float>(bits));
        }
        case 8: {
            const uint64_t bits = data.BE64();
            if (data.RanOut()) return std::nullopt;
            return std::bit_cast<double>(bits);
        }
        default:
            return std::nullopt;
    }
}

std::string ReadEbmlString(ByteView data, size_t maxBytes) {
    std::string text = data.Text(static_cast<size_t>(std::min<uint64_t>(data.Size(), maxBytes)));
    const size_t nul = text.find('\0');
    if (nul != std::string::npos) text.resize(nul);
    return text;
}

bool EbmlWalk::Next(EbmlHeader* header, ByteView* data) {
    if (done_ || left_ == 0 || parent_.AtEnd() || !ReadEbmlHeader(parent_, header)) {
        done_ = true;
        return false;
    }
    --left_;
    *data = parent_.Child(header->size);
    // A child that claims more than the parent holds ends the walk after it.
    if (header->size > parent_.Left()) done_ = true;
    // Must follow the size check above, since moving the view changes Left().
    parent_.Seek(data->End());
    return true;
}

bool FindEbmlElement(ByteView view, uint32_t id, uint64_t limit, EbmlHeader* header, ByteView* data) {
    EbmlWalk walk(view);
    const uint64_t start = view.Position();
    // The limit is tested before each element, not against its end: with limit 100 and 60-byte
    // elements, those at 0 and 60 are looked at and the one at 120 is not.
    while (walk.Position() - start < limit && walk.Next(header, data)) {
        if (header->id == id) return true;
    }
    return false;
}

}  // namespace zan
