#include "parsers/mp4/Mp4Descriptors.h"

#include <vector>

#include "core/AttributeKeys.h"
#include "io/BitReader.h"
#include "parsers/mp4/Mp4ProfileNames.h"

namespace zan {
namespace {

constexpr uint8_t kEsDescriptorTag = 3;
constexpr uint8_t kDecoderConfigTag = 4;

bool IsDecoderSpecificTag(uint8_t tag) { return tag == 5 || tag == 20 || tag == 129; }

// Sampling frequency index of AAC (ISO/IEC 14496-3 table 1.18); 13 and 14
// are reserved and keep the rate of the sample entry.
constexpr uint32_t kAacRates[13] = {96000, 88200, 64000, 48000, 44100, 32000, 24000,
                                    22050, 16000, 12000, 11025, 8000,  7350};

constexpr uint8_t kNalSps = 7;
constexpr uint8_t kNalPps = 8;

}  // namespace

bool ReadDescriptorLength(ByteCursor& c, uint32_t* length) {
    uint32_t value = 0;
    for (int i = 0; i < 4; ++i) {
        if (!c.Has(1)) return false;
        const uint8_t b = c.U8();
        value = (value << 7) | (b & 0x7Fu);
        if ((b & 0x80u) == 0) break;
    }
    *length = value;
    return true;
}

bool ReadEsDecoderConfig(ByteCursor& c, DecoderConfig* out) {
    uint32_t length = 0;
    if (!c.Has(1) || c.U8() != kEsDescriptorTag || !ReadDescriptorLength(c, &length)) return false;
    // ES_ID (2), then flags: stream dependence (a 2-byte ES id follows),
    // URL (a length byte and the URL), OCR stream (a 2-byte ES id).
    c.BE16();
    const uint8_t flags = c.U8();
    if (flags & 0x80u) c.Skip(2);
    if (flags & 0x40u) c.Skip(c.U8());
    if (flags & 0x20u) c.Skip(2);
    if (c.Failed()) return false;

    if (!c.Has(1) || c.U8() != kDecoderConfigTag || !ReadDescriptorLength(c, &length)) return false;
    DecoderConfig config;
    config.objectType = c.U8();
    config.streamType = c.U8();
    config.bufferSize = c.BE24();
    config.maxBitRate = c.BE32();
    config.avgBitRate = c.BE32();
    if (c.Failed()) return false;
    *out = config;
    return true;
}

bool ReadAudioSpecificInfo(ByteCursor& c, AudioSpecificInfo* out) {
    if (!c.Has(1)) return false;
    const uint8_t tag = c.U8();
    uint32_t length = 0;
    if (tag >= 96 && tag <= 254 && tag != 129) {
        // A user-private descriptor: stepped over, nothing to take from it.
        if (ReadDescriptorLength(c, &length)) c.Skip(length);
        return false;
    }
    if (!IsDecoderSpecificTag(tag) || !ReadDescriptorLength(c, &length)) return false;
    // AudioSpecificConfig: object type (5 bits), frequency index (4),
    // channel configuration (4).
    const uint16_t v = c.BE16();
    if (c.Failed()) return false;
    const uint32_t index = (v >> 7) & 15u;
    const uint32_t channels = (v >> 3) & 15u;
    if (index == 15 || channels == 0) return false;
    out->channels = static_cast<uint16_t>(channels);
    out->samplesPerSec = index < 13 ? kAacRates[index] : 0;
    return true;
}

void ReadMpeg4VisualProfile(const uint8_t* bytes, size_t size, uint64_t esdsSize, AttributeStore& attributes) {
    if (size < 5) return;
    for (size_t k = 0; k + 5 <= size; ++k) {
        if (bytes[k] != 0 || bytes[k + 1] != 0 || bytes[k + 2] != 1 || bytes[k + 3] != 0xB0) continue;
        if (k + 12 < esdsSize) {
            const uint8_t code = bytes[k + 4];
            attributes.SetU32(KeyMpeg4ProfileLevel, code);
            const std::u16string name = Mpeg4VisualProfileName(code);
            if (!name.empty()) attributes.SetString(KeyProfileName, name);
        }
        return;
    }
}

void ReadSpsProfileLevel(const uint8_t* nal, size_t size, AttributeStore& attributes) {
    if (size < 2) return;
    // The RBSP: the bytes after the NAL header without the emulation
    // prevention bytes (a 0x03 after two zero bytes).
    std::vector<uint8_t> rbsp;
    rbsp.reserve(size - 1);
    int zeros = 0;
    for (size_t i = 1; i < size; ++i) {
        const uint8_t b = nal[i];
        if (zeros >= 2 && b == 3) {
            zeros = 0;
            continue;
        }
        rbsp.push_back(b);
        zeros = b == 0 ? zeros + 1 : 0;
    }
    // The last readable byte is the one holding the stop bit.
    size_t last = rbsp.size();
    while (last > 0 && rbsp[last - 1] == 0) --last;
    if (last == 0) return;
    BitReader br(rbsp.data(), static_cast<int32_t>(last));
    const uint32_t profile = ReadBits(8, &br);
    if (br.failed) return;
    attributes.SetU32(KeyH264Profile, profile);
    if (!IsNamedH264Profile(profile)) return;
    // constraint_set0..3 flags and 4 reserved bits, then level_idc.
    ReadBits(4, &br);
    ReadBits(4, &br);
    const uint32_t level = ReadBits(8, &br);
    if (br.failed) return;
    attributes.SetU32(KeyH264Level, level);
    const std::u16string name = H264ProfileLevelName(static_cast<uint8_t>(profile), static_cast<uint8_t>(level));
    if (!name.empty()) attributes.SetString(KeyProfileName, name);
}

// AVCDecoderConfigurationRecord (ISO/IEC 14496-15): version (1), profile
// (1), profile compatibility (1), level (1), length size (1), SPS count
// (low 5 bits), each SPS as a 16-bit length and the NAL unit, PPS count
// (1), each PPS likewise.
size_t ReadAvcConfiguration(ByteCursor& c, AttributeStore& attributes) {
    const size_t start = c.Position();
    c.Skip(8);  // size and type
    c.Skip(1);
    if (!c.Has(1)) return c.Position() - start;
    const uint8_t profile = c.U8();
    attributes.SetU32(KeyH264Profile, profile);
    c.Skip(1);
    if (!c.Has(1)) return c.Position() - start;
    const uint8_t level = c.U8();
    attributes.SetU32(KeyH264Level, level);
    const std::u16string name = H264ProfileLevelName(profile, level);
    if (!name.empty()) attributes.SetString(KeyProfileName, name);

    c.Skip(1);
    const uint32_t spsCount = c.U8() & 31u;
    for (uint32_t i = 0; i < spsCount && !c.Failed(); ++i) {
        const uint16_t length = c.BE16();
        if (length == 0 || c.Failed()) continue;
        if (!c.Has(length)) {
            c.Skip(length);
            break;
        }
        const auto* nal = reinterpret_cast<const uint8_t*>(c.Bytes(length).data());
        // Only the first set is kept; the others are stepped over.
        if (i == 0 && (nal[0] & 31u) == kNalSps) {
            attributes.SetBlob(KeySps, nal, length);
            ReadSpsProfileLevel(nal, length, attributes);
        }
    }
    const uint8_t ppsCount = c.U8();
    if (ppsCount != 0 && !c.Failed()) {
        const uint16_t length = c.BE16();
        if (length != 0 && c.Has(length)) {
            const auto* nal = reinterpret_cast<const uint8_t*>(c.Bytes(length).data());
            if ((nal[0] & 31u) == kNalPps) attributes.SetBlob(KeyPps, nal, length);
        } else if (length != 0) {
            c.Skip(length);
        }
    }
    return c.Position() - start;
}

}  // namespace zan
