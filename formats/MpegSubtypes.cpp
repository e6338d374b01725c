#include "formats/MpegSubtypes.h"

#include "io/CodecIds.h"
#include "io/Guid.h"

namespace zan {
namespace {

constexpr ZanGuid G(uint32_t d1, uint16_t d2, uint16_t d3, uint8_t b0, uint8_t b1, uint8_t b2, uint8_t b3,
                    uint8_t b4, uint8_t b5, uint8_t b6, uint8_t b7) {
    return ZanGuid{d1, d2, d3, {b0, b1, b2, b3, b4, b5, b6, b7}};
}
// XXXXXXXX-0000-0010-8000-00AA00389B71: a four-character code or wave tag.
constexpr ZanGuid FourCC(uint32_t code) { return G(code, 0, 0x0010, 0x80, 0, 0, 0xAA, 0, 0x38, 0x9B, 0x71); }

constexpr ZanGuid kMpeg1Packet = G(0xE436EB80, 0x524F, 0x11CE, 0x9F, 0x53, 0x00, 0x20, 0xAF, 0x0B, 0xA7, 0x70);
constexpr ZanGuid kMpeg1Payload = G(0xE436EB81, 0x524F, 0x11CE, 0x9F, 0x53, 0x00, 0x20, 0xAF, 0x0B, 0xA7, 0x70);
constexpr ZanGuid kH264 = G(0x6F29D2AD, 0xE130, 0x45AA, 0xB4, 0x2F, 0xF6, 0x23, 0xAD, 0x35, 0x4A, 0x90);

struct Row {
    ZanGuid subtype;
    SubtypeCodec codec;
};

constexpr Row kVideo[] = {
    {kMpeg1Packet, {u"MPEG-1", kCodecMpeg1, false}},
    {kMpeg1Payload, {u"MPEG-1", kCodecMpeg1, false}},
    {G(0xE06D8026, 0xDB46, 0x11CF, 0xB4, 0xD1, 0x00, 0x80, 0x5F, 0x6C, 0xBB, 0xEA), {u"MPEG-2", kCodecMpeg2, false}},
    {G(0x629B40AD, 0xAD74, 0x4EF4, 0xA9, 0x85, 0xF0, 0xC8, 0xD9, 0x2E, 0x5E, 0xCA), {u"VC1", kCodecVc1, false}},
    {kH264, {u"H.264", kCodecH264, false}},
    {FourCC(0x5634504D), {u"MPEG-4", kCodecMpeg4, false}},  // "MP4V"
};

constexpr Row kAudio[] = {
    {G(0xE436EB87, 0x524F, 0x11CE, 0x9F, 0x53, 0x00, 0x20, 0xAF, 0x0B, 0xA7, 0x70), {u"MPEG-1", kCodecMpeg1Audio, false}},
    {FourCC(0x00000050), {u"MPEG-1", kCodecMpeg1Audio, false}},
    {G(0xE06D802B, 0xDB46, 0x11CF, 0xB4, 0xD1, 0x00, 0x80, 0x5F, 0x6C, 0xBB, 0xEA), {u"MPEG-2", kCodecMpeg2Audio, false}},
    {G(0x9A4BA8AE, 0x83A0, 0x4994, 0xA6, 0x70, 0x12, 0xEC, 0x1E, 0x63, 0x6F, 0x6A), {u"MPEG-4", kCodecMpeg4Aac, true}},
    {G(0xE06D802C, 0xDB46, 0x11CF, 0xB4, 0xD1, 0x00, 0x80, 0x5F, 0x6C, 0xBB, 0xEA), {u"AC3", kCodecAc3, true}},
    {G(0x71CFA727, 0x37E4, 0x404A, 0xAE, 0xC0, 0x34, 0x84, 0x25, 0x32, 0xEF, 0xF7), {u"AC3", kCodecAc3, true}},
    {G(0xD3558EA4, 0x34D1, 0x47F3, 0xA3, 0x34, 0x50, 0x6D, 0x82, 0x1F, 0x38, 0x96), {u"AAC LC", kCodecAacLc, true}},
    {FourCC(0x000000FF), {u"ADTS AAC", kCodecAdtsAac, true}},
    {G(0xEFBCEDF6, 0xF9A9, 0x4134, 0xBB, 0xDC, 0xC7, 0xF1, 0x29, 0x86, 0xB6, 0x28), {u"BSAC", kCodecBsac, true}},
    {G(0xE06D8032, 0xDB46, 0x11CF, 0xB4, 0xD1, 0x00, 0x80, 0x5F, 0x6C, 0xBB, 0xEA), {u"DVD LPCM", kCodecDvdLpcm, true}},
    {G(0x697AD091, 0x7F64, 0x43CC, 0x86, 0xB0, 0x5D, 0x19, 0x0A, 0x37, 0x2E, 0x2E), {u"BD LPCM", kCodecBdLpcm, true}},
    {G(0x0E862B31, 0x1466, 0x4EFD, 0x91, 0xF9, 0x3D, 0x99, 0x3D, 0x3C, 0x04, 0x52), {u"HDDVD LPCM", kCodecHddvdLpcm, true}},
    // Beyond the original table: DTS, which the engine reports under its
    // wave format tag 0x2001.
    {FourCC(0x00002001), {u"DTS", kCodecDts, true}},
};

template <size_t N>
SubtypeCodec Find(const Row (&rows)[N], const ZanGuid& subtype, bool otherAudio) {
    for (const Row& row : rows) {
        if (row.subtype == subtype) return row.codec;
    }
    return {u"Unknown", 0, otherAudio};
}

}  // namespace

SubtypeCodec VideoSubtypeCodec(const ZanGuid& subtype) { return Find(kVideo, subtype, false); }
SubtypeCodec AudioSubtypeCodec(const ZanGuid& subtype) { return Find(kAudio, subtype, true); }
bool IsMpeg1VideoSubtype(const ZanGuid& subtype) { return subtype == kMpeg1Packet || subtype == kMpeg1Payload; }
bool IsH264Subtype(const ZanGuid& subtype) { return subtype == kH264; }

}  // namespace zan
