#include "parsers/flash/FlvVideo.h"

#include "formats/AvcDecoderConfig.h"
#include "io/BitReader.h"
#include "io/ByteCursor.h"
#include "io/CodecIds.h"
#include "io/Readers.h"
#include "parsers/codec/AvcConfig.h"

namespace zan::flv {
namespace {

// Sorenson H.263 picture header, bit 0 the top bit of the first byte:
// 17-bit start code (0000 0000 0000 0000 1), 5-bit version, 8-bit
// temporal reference, 3-bit size code, then for codes 0 and 1 the width
// and height in 8 or 16 bits each.
bool ReadSorenson(const uint8_t* data, size_t size, VideoHeader* out) {
    // The header needs at most 65 bits; a spare byte lets BitReader hand
    // out the last of them.
    uint8_t bytes[10] = {};
    const size_t n = size < 9 ? size : 9;
    for (size_t i = 0; i < n; ++i) bytes[i] = data[i];
    BitReader br(bytes, static_cast<int32_t>(n + 1));
    const uint32_t startCode = ReadBits(17, &br);
    if (br.failed || (startCode & 1u) == 0) return false;
    ReadBits(5, &br);  // version
    ReadBits(8, &br);  // temporal reference
    static constexpr uint16_t kSizes[8][2] = {{0, 0}, {0, 0}, {352, 288}, {176, 144},
                                              {128, 96}, {320, 240}, {160, 120}, {0, 0}};
    const uint32_t code = ReadBits(3, &br);
    uint32_t width = kSizes[code & 7][0];
    uint32_t height = kSizes[code & 7][1];
    if (code == 0 || code == 1) {
        const int bits = code == 0 ? 8 : 16;
        width = ReadBits(bits, &br);
        height = ReadBits(bits, &br);
    }
    if (br.failed) return false;
    out->codecName = u"FLV1";
    out->codecId = kCodecFlv1;
    out->width = width;
    out->height = height;
    return true;
}

// Screen video: 4-bit block width and 12-bit picture width, then the same
// for the height.
bool ReadScreen(const uint8_t* data, size_t size, VideoHeader* out) {
    if (size < 4) return false;
    out->codecName = u"Screen video";
    out->codecId = kCodecScreenVideo;
    out->width = LoadBE16(data) & 0x0FFFu;
    out->height = LoadBE16(data + 2) & 0x0FFFu;
    return true;
}

// VP6 in FLV: a byte of size adjustments (the pixels to cut from the
// right, high nibble, and from the bottom, low nibble), for VP6 with alpha
// a 24-bit offset to the alpha plane, then the VP6 frame. Its first byte
// holds the frame type (top bit 0 for a key frame) and the separated
// coefficients flag (bit 0); a key frame goes on with the version and
// profile byte, a 16-bit coefficient offset when the coefficients are
// separated or the profile is the simple one (profile bits 0), and the
// stored macroblock rows and columns.
bool ReadVp6(bool alpha, const uint8_t* data, size_t size, VideoHeader* out) {
    ByteCursor c(data, size);
    const uint8_t adjust = c.U8();
    if (alpha) c.Skip(3);
    const uint8_t frame = c.U8();
    if (c.Failed() || (frame & 0x80u) != 0) return false;
    const uint8_t versionProfile = c.U8();
    const bool separated = (frame & 1u) != 0;
    const bool simpleProfile = (versionProfile & 0x06u) == 0;
    if (separated || simpleProfile) c.Skip(2);
    const uint32_t rows = c.U8();
    const uint32_t cols = c.U8();
    if (c.Failed()) return false;
    const uint32_t cutX = adjust >> 4;
    const uint32_t cutY = adjust & 0x0Fu;
    if (cols * 16 < cutX || rows * 16 < cutY) return false;
    out->codecName = u"FLV4";
    out->codecId = kCodecFlv4;
    out->width = cols * 16 - cutX;
    out->height = rows * 16 - cutY;
    return true;
}

// H.264: AVC packet type (0 sequence header, 1 NAL units, 2 end of
// sequence), a signed 24-bit composition time, then the record.
bool ReadAvc(const uint8_t* data, size_t size, AttributeStore& attributes, VideoHeader* out) {
    ByteCursor c(data, size);
    if (c.U8() != 0 || !c.Skip(3) || c.Left() < 7) return false;
    ByteCursor record = c;
    AvcDecoderConfig config;
    ReadAvcDecoderConfig(record, &config);
    if (!config.sps.empty()) ReadH264SpsFacts(config.sps, &out->coding);
    PictureSize picture;
    ReadAvcConfigurationRecord(c, attributes, &picture);
    if (picture.width == 0 || picture.height == 0) return false;
    out->codecName = u"H.264";
    out->codecId = kCodecH264;
    out->width = picture.width;
    out->height = picture.height;
    return true;
}

}  // namespace

bool IsDecodableVideo(uint8_t codec) { return codec >= kCodecSorenson && codec <= kCodecAvc; }

VideoHeader VideoCodecOnly(uint8_t codec) {
    VideoHeader h;
    switch (codec) {
        case kCodecSorenson: h.codecName = u"FLV1"; h.codecId = kCodecFlv1; break;
        case kCodecScreen:
        case kCodecScreen2: h.codecName = u"Screen video"; h.codecId = kCodecScreenVideo; break;
        case kCodecVp6:
        case kCodecVp6Alpha: h.codecName = u"FLV4"; h.codecId = kCodecFlv4; break;
        case kCodecAvc: h.codecName = u"H.264"; h.codecId = kCodecH264; break;
        default: break;
    }
    return h;
}

bool ReadVideoHeader(uint8_t codec, const uint8_t* data, size_t size, AttributeStore& attributes, VideoHeader* out) {
    switch (codec) {
        case kCodecSorenson: return ReadSorenson(data, size, out);
        case kCodecScreen:
        case kCodecScreen2: return ReadScreen(data, size, out);
        case kCodecVp6: return ReadVp6(false, data, size, out);
        case kCodecVp6Alpha: return ReadVp6(true, data, size, out);
        case kCodecAvc: return ReadAvc(data, size, attributes, out);
        default: return false;
    }
}

}  // namespace zan::flv
