/*
 * Takes bit depth and colour out of codec configuration records and parameter sets. The bool
 * readers return false before they write anything, so a failed call leaves the caller's values as
 * they were. HEVC is split: ReadHevcConfigBitDepth needs just the fixed fields, while
 * HevcConfigSps walks the arrays to a parameter set that ReadHevcSpsFacts can parse for colour.
 */
#include "formats/VideoConfigRecords.h"

#include "formats/Av1SequenceHeader.h"
#include "formats/H264Sps.h"
#include "formats/HevcSps.h"
#include "io/Readers.h"

namespace zan {
namespace {

constexpr uint8_t kHevcNalSpsType = 33;
constexpr size_t kAv1ConfigHeader = 4;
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
    // The range flag sits in an eleventh byte, so "nclc" and a 10-byte "nclx" leave fullRange at
    // its default.
    if (nclx && p.size() >= 11) colour.fullRange = (p[10] & 0x80) != 0 ? 1 : 0;
    *out = colour;
    return true;
}

bool ReadAv1ConfigRecord(std::span<const uint8_t> r, VideoCodingFacts* out) {
    // The marker bit is set and the version is 1.
    if (r.size() < 3 || r[0] != 0x81) return false;
    const bool high = (r[2] & 0x40) != 0;
    const bool twelve = (r[2] & 0x20) != 0;
    // The twelve-bit flag counts only beside the high one: 0x60 gives 12, 0x40 gives 10, and 0x20
    // alone gives 8.
    out->bitDepth = high ? (twelve ? 12 : 10) : 8;
    // A record without OBUs still succeeds, with the depth alone.
    if (r.size() <= kAv1ConfigHeader) return true;
    if (const auto sequence = FindAv1SequenceHeader(r.subspan(kAv1ConfigHeader))) {
        ColourDescription colour;
        if (sequence->colourPresent) {
            colour.primaries = sequence->colourPrimaries;
            colour.transfer = sequence->transfer;
            colour.matrix = sequence->matrix;
        }
        // The range is taken even when the header describes no primaries; those then go back to
        // their defaults, since the whole colour is replaced below.
        colour.fullRange = sequence->fullRange ? 1 : 0;
        out->colour = colour;
    }
    return true;
}

bool ReadVpConfigRecord(std::span<const uint8_t> p, VideoCodingFacts* out) {
    // Version 1, flags 0, then the record.
    if (p.size() < 4 + 6 || p[0] != 1) return false;
    const uint8_t* r = p.data() + 4;
    // Depth is the high four bits and range the lowest: 0xA3 means 10 bits, full range.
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
    // The range has its own presence flag, so a set can give it without primaries.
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

// The 22-byte minimum covers byte 17, whose low three bits hold the depth less 8: 0xFA gives 2 + 8
// = 10.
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
        // Each advance of at follows a size check, so at stays within the record and this
        // subtraction can't wrap.
        if (r.size() - at < 3) return {};
        const uint8_t type = r[at] & 0x3F;
        const size_t units = LoadBE16(r.data() + at + 1);
        at += 3;
        for (size_t u = 0; u < units; ++u) {
            // Past the unit limit the search ends, as the next array's start is known only after
            // stepping over every unit.
            if (u == kMaxHevcUnits || r.size() - at < 2) return {};
            const size_t length = LoadBE16(r.data() + at);
            at += 2;
            if (r.size() - at < length) return {};
            // Two bytes are just the NAL header, so such a unit is passed over and the search goes
            // on.
            if (type == kHevcNalSpsType && length > 2) return r.subspan(at, length);
            at += length;
        }
    }
    return {};
}

}  // namespace zan
