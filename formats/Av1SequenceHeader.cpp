/*
 * Walks a run of AV1 OBUs to the first sequence header and reads its profile, largest picture size
 * and colour format. FindAv1SequenceHeader steps over other OBUs by their sizes and hands the
 * payload to ReadSequenceHeader, which ends by passing its bit reader to ReadColourConfig. Fields
 * sit at no fixed offset, so even unwanted ones must be read, in stream order and under the right
 * conditions, or everything after them shifts. A payload that ends early gives nullopt, not a
 * partly filled result.
 */
#include "formats/Av1SequenceHeader.h"

#include <vector>

#include "formats/StartCodes.h"
#include "io/BitReader.h"

namespace zan {
namespace {

constexpr uint8_t kObuSequenceHeader = 1;
// OBUs looked at before giving up, and the bytes of a sequence header read.
constexpr int kMaxObus = 8;
constexpr size_t kMaxHeaderBytes = 512;

// leb128(): at most 8 bytes of 7 bits, least significant group first.
bool ReadLeb128(std::span<const uint8_t> bytes, size_t* at, uint64_t* value) {
    *value = 0;
    // The bytes 0xE5 0x0E give 101 + (14 << 7) = 1893. Eight bytes that all have the top bit set
    // are refused.
    for (int i = 0; i < 8; ++i) {
        if (*at >= bytes.size()) return false;
        const uint8_t b = bytes[(*at)++];
        *value |= uint64_t{b & 0x7Fu} << (7 * i);
        if ((b & 0x80) == 0) return true;
    }
    return false;
}

// uvlc(): leading zeros, then that many bits.
void SkipUvlc(BitReader* br) {
    // The loop also consumes the one bit that ends the zeros: for 00101 it counts two zeros, takes
    // the 1, and the last two bits are skipped below.
    int zeros = 0;
    while (!br->failed && zeros < 32 && ReadFlag(br) == 0) ++zeros;
    if (zeros > 0 && zeros < 32) ReadBits(zeros, br);
}

void ReadColourConfig(BitReader* br, Av1SequenceHeader* out) {
    const bool high = ReadFlag(br) != 0;
    // Only profile 2 has a second depth bit, and only when the first is set; reading it elsewhere
    // would eat the monochrome flag.
    if (out->profile == 2 && high) {
        out->bitDepth = ReadFlag(br) != 0 ? 12 : 10;
    } else {
        out->bitDepth = high ? 10 : 8;
    }
    // Profile 1 has no monochrome bit in the stream, so none is read.
    out->monochrome = out->profile == 1 ? false : ReadFlag(br) != 0;
    out->colourPresent = ReadFlag(br) != 0;
    if (out->colourPresent) {
        out->colourPrimaries = ReadBits(8, br);
        out->transfer = ReadBits(8, br);
        out->matrix = ReadBits(8, br);
    }
    if (out->monochrome) {
        out->fullRange = ReadFlag(br) != 0;
        return;
    }
    // BT.709 primaries, sRGB transfer, identity matrix: 4:4:4 full range.
    if (out->colourPrimaries == 1 && out->transfer == 13 && out->matrix == 0) {
        out->fullRange = true;
        // Nothing is read here: range and subsampling are implied by the three codes.
        out->subsamplingX = out->subsamplingY = 0;
        return;
    }
    out->fullRange = ReadFlag(br) != 0;
    if (out->profile == 0) {
        out->subsamplingX = out->subsamplingY = 1;
    } else if (out->profile == 1) {
        out->subsamplingX = out->subsamplingY = 0;
    } else if (out->bitDepth == 12) {
        out->subsamplingX = ReadFlag(br);
        // The second bit exists only when the first is 1: 0 is 4:4:4, 1 then 0 is 4:2:2, 1 then 1
        // is 4:2:0.
        out->subsamplingY = out->subsamplingX != 0 ? ReadFlag(br) : 0;
    } else {
        out->subsamplingX = 1;
        out->subsamplingY = 0;
    }
}

std::optional<Av1SequenceHeader> ReadSequenceHeader(std::span<const uint8_t> payload) {
    const std::vector<uint8_t> bytes = PaddedCopy(payload, kMaxHeaderBytes);
    BitReader br(bytes.data(), static_cast<int32_t>(bytes.size()));
    Av1SequenceHeader out;
    out.profile = ReadBits(3, &br);
    if (out.profile > 2) return std::nullopt;
    ReadFlag(&br);  // still_picture
    const bool reduced = ReadFlag(&br) != 0;
    if (reduced) {
        ReadBits(5, &br);  // seq_level_idx[0]
    } else {
        bool decoderModel = false;
        uint32_t delayBits = 0;
        if (ReadFlag(&br)) {  // timing_info_present_flag
            ReadBits(32, &br);  // num_units_in_display_tick
            ReadBits(32, &br);  // time_scale
            if (ReadFlag(&br)) SkipUvlc(&br);  // equal_picture_interval, num_ticks_per_picture_minus_1
            decoderModel = ReadFlag(&br) != 0;
            if (decoderModel) {
                // Kept because it is the width of the two delay fields in each operating point
                // below, 1 to 32 bits.
                delayBits = ReadBits(5, &br) + 1;  // buffer_delay_length_minus_1
                ReadBits(32, &br);                 // num_units_in_decoding_tick
                ReadBits(10, &br);                 // buffer removal and presentation time lengths
            }
        }
        const bool initialDelay = ReadFlag(&br) != 0;
        const uint32_t points = ReadBits(5, &br) + 1;
        for (uint32_t i = 0; i < points && !br.failed; ++i) {
            ReadBits(12, &br);  // operating_point_idc
            // The tier bit is present only for level indices above 7.
            if (ReadBits(5, &br) > 7) ReadFlag(&br);  // seq_level_idx, seq_tier
            if (decoderModel && ReadFlag(&br)) {
                ReadBits(static_cast<int32_t>(delayBits), &br);  // decoder_buffer_delay
                ReadBits(static_cast<int32_t>(delayBits), &br);  // encoder_buffer_delay
                ReadFlag(&br);                                   // low_delay_mode_flag
            }
            if (initialDelay && ReadFlag(&br)) ReadBits(4, &br);
        }
    }
    const uint32_t widthBits = ReadBits(4, &br) + 1;
    const uint32_t heightBits = ReadBits(4, &br) + 1;
    // Sizes are stored minus one in a width given just before: a width field of 10 means 11 bits,
    // and 1919 in them means 1920.
    out.maxWidth = ReadBits(static_cast<int32_t>(widthBits), &br) + 1;
    out.maxHeight = ReadBits(static_cast<int32_t>(heightBits), &br) + 1;
    if (!reduced && ReadFlag(&br)) ReadBits(7, &br);  // frame id lengths
    ReadBits(3, &br);  // 128x128 superblocks, filter intra, intra edge filter
    if (!reduced) {
        ReadBits(4, &br);  // interintra and masked compound, warped motion, dual filter
        const bool orderHint = ReadFlag(&br) != 0;
        if (orderHint) ReadBits(2, &br);  // jnt_comp, ref_frame_mvs
        uint32_t screenContent = 2;       // SELECT_SCREEN_CONTENT_TOOLS
        // A set choose flag leaves the value at 2 and no further bit follows; a clear one is
        // followed by the value itself, 0 or 1.
        if (!ReadFlag(&br)) screenContent = ReadFlag(&br);  // seq_choose_screen_content_tools
        if (screenContent > 0 && !ReadFlag(&br)) ReadFlag(&br);  // seq_choose_integer_mv, seq_force_integer_mv
        if (orderHint) ReadBits(3, &br);  // order_hint_bits_minus_1
    }
    ReadBits(3, &br);  // superres, cdef, restoration
    ReadColourConfig(&br, &out);
    // The reader runs over a padded copy, so it can pass the payload's end without failing; the
    // position is therefore also held against the real length, 80 bits for 10 bytes.
    if (br.failed || br.bitOffset > static_cast<int32_t>(payload.size() * 8)) return std::nullopt;
    return out;
}

}  // namespace

std::optional<Av1SequenceHeader> FindAv1SequenceHeader(std::span<const uint8_t> obus) {
    size_t at = 0;
    for (int n = 0; n < kMaxObus && at < obus.size(); ++n) {
        const uint8_t header = obus[at++];
        if ((header & 0x80) != 0) return std::nullopt;  // forbidden bit
        const uint8_t type = (header >> 3) & 0x0F;
        if ((header & 0x04) != 0) ++at;  // obu_extension_flag: one more header byte
        // An OBU without a size field takes all the remaining bytes. The extension step may have
        // moved at past the end, hence the test before subtracting.
        uint64_t size = obus.size() > at ? obus.size() - at : 0;
        if ((header & 0x02) != 0 && !ReadLeb128(obus, &at, &size)) return std::nullopt;
        // The first test must come first: it keeps the subtraction in the second from wrapping
        // round.
        if (at > obus.size() || size > obus.size() - at) return std::nullopt;
        if (type == kObuSequenceHeader) return ReadSequenceHeader(obus.subspan(at, static_cast<size_t>(size)));
        at += static_cast<size_t>(size);
    }
    return std::nullopt;
}

}  // namespace zan
