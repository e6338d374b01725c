#include "parsers/mp4/Mp4Descriptors.h"

#include "core/AttributeKeys.h"
#include "formats/AacConfig.h"
#include "parsers/mp4/Mp4ProfileNames.h"

namespace zan {
namespace {

constexpr uint8_t kEsDescriptorTag = 3;
constexpr uint8_t kDecoderConfigTag = 4;

bool IsDecoderSpecificTag(uint8_t tag) { return tag == 5 || tag == 20 || tag == 129; }

}  // namespace

// Seven bits per byte, high part first; a set top bit means another byte follows. 0x81 0x02 gives
// 1 * 128 + 2 = 130. The fourth byte ends the length whatever its top bit says.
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
    // Filled aside, so that out stays untouched when the cursor runs out part-way.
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
    const uint8_t* config = c.Here();
    const size_t configSize = length < c.Left() ? length : c.Left();
    // AudioSpecificConfig: object type (5 bits), frequency index (4),
    // channel configuration (4).
    const uint16_t v = c.BE16();
    if (c.Failed()) return false;
    const uint32_t index = (v >> 7) & 15u;
    // Configuration 7 is 7.1, eight channels; the reserved ones (8 and
    // up) and 0 (a program config element) keep the entry's count.
    const uint16_t channels = AacChannelCount((v >> 3) & 15u);
    if (index == 15 || channels == 0) return false;
    out->channels = channels;
    out->samplesPerSec = AacSampleRate(index);
    // HE-AAC signalled explicitly plays at the rate of its SBR extension,
    // twice the core's.
    AacConfig aac;
    if (ReadAudioSpecificConfig(config, configSize, &aac) && aac.sbr) out->samplesPerSec = aac.samplesPerSec;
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
        // Only the first start code counts, even when the size test above turned it down.
        return;
    }
}

}  // namespace zan
