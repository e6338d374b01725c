#include "formats/VideoConfigRecords.h"

#include "formats/H264Sps.h"
#include "formats/HevcSps.h"
#include "io/BitReader.h"
#include "io/Readers.h"

namespace zan {
namespace {

constexpr uint8_t kHevcNalSpsType = 33;
constexpr uint32_t kAv1ObuSequenceHeader = 1;
constexpr size_t kAv1ConfigHeader = 4;
// OBUs looked at before the sequence header.
constexpr size_t kMaxAv1Obus = 8;
constexpr size_t kHevcArraysAt = 22;  // numOfArrays, after the fixed fields
// Arrays and units looked at; real records hold three arrays of one unit.
constexpr size_t kMaxHevcArrays = 16;
constexpr size_t kMaxHevcUnits = 64;

}  // namespace

bool ReadColourBox(std::span<const uint8_t> p, ColourDescription* out) {
    if (p.size() < 10) return false;
    const uint32_t type = LoadBE32(p.data());
    const bool nclx = type == FourCC("nclx");
    if (!nclx && type != FourCC("nclc")) return false;
    ColourDescription colour;
    colour.primaries = LoadBE16(p.data() + 4);
    colour.transfer = LoadBE16(p.data() + 6);
    colour.matrix = LoadBE16(p.data() + 8);
    if (nclx && p.size() >= 11) colour.fullRange = (p[10] & 0x80) != 0 ? 1 : 0;
    *out = colour;
    return true;
}

bool ReadAv1ConfigRecord(std::span<const uint8_t> r, VideoCodingFacts* out) {
    // The marker bit is set and the version is 1.
    if (r.size() < 3 || r[0] != 0x81) return false;
    const bool high = (r[2] & 0x40) != 0;
    const bool twelve = (r[2] & 0x20) != 0;
    out->bitDepth = high ? (twelve ? 12 : 10) : 8;
    if (r.size() > kAv1ConfigHeader) ReadAv1SequenceHeaderColour(r.subspan(kAv1ConfigHeader), &out->colour);
    return true;
}

namespace {

// leb128(): up to 8 bytes of 7 bits, least significant first.
bool ReadLeb128(std::span<const uint8_t> bytes, size_t* at, uint64_t* value) {
    *value = 0;
    for (int i = 0; i < 8; ++i) {
        if (*at >= bytes.size()) return false;
        const uint8_t b = bytes[(*at)++];
        *value |= uint64_t{b & 0x7Fu} << (7 * i);
        if ((b & 0x80) == 0) return true;
    }
    return false;
}

// uvlc() of clause 4.10.3.
uint32_t ReadUvlc(BitReader* br) {
    int32_t leadingZeros = 0;
    while (!br->failed && ReadFlag(br) == 0) {
        if (++leadingZeros >= 32) return 0;
    }
    return leadingZeros == 0 ? 0 : ReadBits(leadingZeros, br);
}

// sequence_header_obu() up to and through color_config().
bool ReadSequenceHeader(const uint8_t* data, size_t size, ColourDescription* out) {
    BitReader br(data, static_cast<int32_t>(size));
    const uint32_t profile = ReadBits(3, &br);
    ReadFlag(&br);  // still_picture
    const bool reduced = ReadFlag(&br) != 0;
    if (reduced) {
        ReadBits(5, &br);  // seq_level_idx[0]
    } else {
        bool decoderModel = false;
        uint32_t bufferDelayLength = 0;
        if (ReadFlag(&br) != 0) {  // timing_info_present_flag
            ReadBits(32, &br);     // num_units_in_display_tick
            ReadBits(32, &br);     // time_scale
            if (ReadFlag(&br) != 0) ReadUvlc(&br);  // num_ticks_per_picture_minus_1
            decoderModel = ReadFlag(&br) != 0;
            if (decoderModel) {
                bufferDelayLength = ReadBits(5, &br) + 1;
                ReadBits(32, &br);  // num_units_in_decoding_tick
                ReadBits(10, &br);  // buffer_removal_time_length_minus_1, frame_presentation_time_length_minus_1
            }
        }
        const bool initialDelay = ReadFlag(&br) != 0;
        const uint32_t points = ReadBits(5, &br) + 1;
        for (uint32_t i = 0; i < points && !br.failed; ++i) {
            ReadBits(12, &br);  // operating_point_idc
            if (ReadBits(5, &br) > 7) ReadFlag(&br);  // seq_level_idx, seq_tier
            if (decoderModel && ReadFlag(&br) != 0) {
                ReadBits(static_cast<int32_t>(bufferDelayLength), &br);  // decoder_buffer_delay
                ReadBits(static_cast<int32_t>(bufferDelayLength), &br);  // encoder_buffer_delay
                ReadFlag(&br);                                           // low_delay_mode_flag
            }
            if (initialDelay && ReadFlag(&br) != 0) ReadBits(4, &br);
        }
    }
    const int32_t widthBits = static_cast<int32_t>(ReadBits(4, &br)) + 1;
    const int32_t heightBits = static_cast<int32_t>(ReadBits(4, &br)) + 1;
    ReadBits(widthBits, &br);
    ReadBits(heightBits, &br);
    if (!reduced && ReadFlag(&br) != 0) ReadBits(7, &br);  // frame id lengths
    ReadBits(3, &br);  // use_128x128_superblock, enable_filter_intra, enable_intra_edge_filter
    if (!reduced) {
        ReadBits(4, &br);  // interintra, masked compound, warped motion, dual filter
        const bool orderHint = ReadFlag(&br) != 0;
        if (orderHint) ReadBits(2, &br);  // enable_jnt_comp, enable_ref_frame_mvs
        uint32_t screenContent = 2;
        if (ReadFlag(&br) == 0) screenContent = ReadFlag(&br);  // seq_choose_screen_content_tools
        if (screenContent > 0 && ReadFlag(&br) == 0) ReadFlag(&br);  // seq_choose_integer_mv, seq_force_integer_mv
        if (orderHint) ReadBits(3, &br);
    }
    ReadBits(3, &br);  // enable_superres, enable_cdef, enable_restoration
    // color_config()
    const bool high = ReadFlag(&br) != 0;
    if (profile == 2 && high) ReadFlag(&br);  // twelve_bit
    const bool mono = profile == 1 ? false : ReadFlag(&br) != 0;
    ColourDescription colour;
    if (ReadFlag(&br) != 0) {
        colour.primaries = ReadBits(8, &br);
        colour.transfer = ReadBits(8, &br);
        colour.matrix = ReadBits(8, &br);
    }
    if (!mono && colour.primaries == 1 && colour.transfer == 13 && colour.matrix == 0) {
        colour.fullRange = 1;  // sRGB: full range, not coded
    } else {
        colour.fullRange = static_cast<int32_t>(ReadFlag(&br));
    }
    if (br.failed) return false;
    *out = colour;
    return true;
}

}  // namespace

bool ReadAv1SequenceHeaderColour(std::span<const uint8_t> obus, ColourDescription* out) {
    size_t at = 0;
    for (size_t n = 0; n < kMaxAv1Obus && at < obus.size(); ++n) {
        // obu_header(): forbidden bit, type (4), extension flag, has_size_field, reserved.
        const uint8_t header = obus[at++];
        const uint32_t type = (header >> 3) & 15;
        if ((header & 0x04) != 0) ++at;  // obu_extension_header
        uint64_t size = obus.size() > at ? obus.size() - at : 0;
        if ((header & 0x02) != 0 && !ReadLeb128(obus, &at, &size)) return false;
        if (at > obus.size() || size > obus.size() - at) return false;
        if (type == kAv1ObuSequenceHeader) return ReadSequenceHeader(obus.data() + at, static_cast<size_t>(size), out);
        at += static_cast<size_t>(size);
    }
    return false;
}

bool ReadVpConfigRecord(std::span<const uint8_t> p, VideoCodingFacts* out) {
    // Version 1, flags 0, then the record.
    if (p.size() < 4 + 6 || p[0] != 1) return false;
    const uint8_t* r = p.data() + 4;
    const uint32_t depth = r[2] >> 4;
    if (depth != 8 && depth != 10 && depth != 12) return false;
    out->bitDepth = depth;
    out->colour.fullRange = r[2] & 1;
    out->colour.primaries = r[3];
    out->colour.transfer = r[4];
    out->colour.matrix = r[5];
    return true;
}

bool ReadH264SpsFacts(std::span<const uint8_t> nal, VideoCodingFacts* out) {
    H264Sps sps;
    if (!ReadH264Sps(nal, &sps)) return false;
    out->bitDepth = sps.bitDepthLuma;
    if (sps.colourPresent) {
        out->colour.primaries = sps.colourPrimaries;
        out->colour.transfer = sps.transfer;
        out->colour.matrix = sps.matrix;
    }
    if (sps.signalTypePresent) out->colour.fullRange = sps.fullRange ? 1 : 0;
    return true;
}

bool ReadHevcSpsFacts(std::span<const uint8_t> nal, VideoCodingFacts* out) {
    HevcSps sps;
    if (!ReadHevcSps(nal, &sps)) return false;
    out->bitDepth = sps.bitDepthLuma;
    if (sps.vuiRead && sps.colourPresent) {
        out->colour.primaries = sps.colourPrimaries;
        out->colour.transfer = sps.transfer;
        out->colour.matrix = sps.matrix;
        out->colour.fullRange = sps.fullRange ? 1 : 0;
    }
    return true;
}

bool ReadHevcConfigBitDepth(std::span<const uint8_t> r, uint32_t* bitDepth) {
    if (r.size() < kHevcArraysAt || r[0] != 1) return false;
    *bitDepth = (r[17] & 7u) + 8;
    return true;
}

std::span<const uint8_t> HevcConfigSps(std::span<const uint8_t> r) {
    if (r.size() <= kHevcArraysAt || r[0] != 1) return {};
    size_t at = kHevcArraysAt;
    const size_t arrays = r[at++];
    for (size_t a = 0; a < arrays && a < kMaxHevcArrays; ++a) {
        if (r.size() - at < 3) return {};
        const uint8_t type = r[at] & 0x3F;
        const size_t units = LoadBE16(r.data() + at + 1);
        at += 3;
        for (size_t u = 0; u < units; ++u) {
            if (u == kMaxHevcUnits || r.size() - at < 2) return {};
            const size_t length = LoadBE16(r.data() + at);
            at += 2;
            if (r.size() - at < length) return {};
            if (type == kHevcNalSpsType && length > 2) return r.subspan(at, length);
            at += length;
        }
    }
    return {};
}

}  // namespace zan
