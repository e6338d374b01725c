#include "formats/MpegAudioHeader.h"

#include <cstring>

#include "io/CodecIds.h"

namespace zan {
namespace {

// kbit/s by [version bits][layer bits][bit-rate index]. MPEG-1 has one table
// per layer (ISO/IEC 11172-3); MPEG-2 one for Layer I and one shared by
// Layers II and III (ISO/IEC 13818-3), which MPEG-2.5 uses as well.
constexpr uint16_t kMpeg2Layer1[16] = {0, 32, 48, 56, 64, 80, 96, 112, 128, 144, 160, 176, 192, 224, 256, 0};
constexpr uint16_t kMpeg2Layer23[16] = {0, 8, 16, 24, 32, 40, 48, 56, 64, 80, 96, 112, 128, 144, 160, 0};
constexpr uint16_t kMpeg1Layer1[16] = {0, 32, 64, 96, 128, 160, 192, 224, 256, 288, 320, 352, 384, 416, 448, 0};
constexpr uint16_t kMpeg1Layer2[16] = {0, 32, 48, 56, 64, 80, 96, 112, 128, 160, 192, 224, 256, 320, 384, 0};
constexpr uint16_t kMpeg1Layer3[16] = {0, 32, 40, 48, 56, 64, 80, 96, 112, 128, 160, 192, 224, 256, 320, 0};
constexpr uint16_t kNone[16] = {};

constexpr const uint16_t* kBitRates[4][4] = {
    {kNone, kMpeg2Layer23, kMpeg2Layer23, kMpeg2Layer1},  // MPEG-2.5
    {kNone, kNone, kNone, kNone},                         // reserved
    {kNone, kMpeg2Layer23, kMpeg2Layer23, kMpeg2Layer1},  // MPEG-2
    {kNone, kMpeg1Layer3, kMpeg1Layer2, kMpeg1Layer1},    // MPEG-1
};

constexpr uint32_t kSampleRates[4][4] = {
    {11025, 12000, 8000, 0},
    {0, 0, 0, 0},
    {22050, 24000, 16000, 0},
    {44100, 48000, 32000, 0},
};

constexpr const char16_t* kVersionNames[4] = {u"MPEG-2.5", u"", u"MPEG-2", u"MPEG-1"};
constexpr const char16_t* kLayerNames[4] = {u"", u" layer 3", u" layer 2", u" layer 1"};

// [version bits][layer bits]
constexpr uint32_t kCodecIds[4][4] = {
    {kCodecNone, kCodecMpeg25Layer3, kCodecMpeg25Layer2, kCodecMpeg25Layer1},
    {kCodecNone, kCodecNone, kCodecNone, kCodecNone},
    {kCodecNone, kCodecMpeg2Layer3, kCodecMpeg2Layer2, kCodecMpeg2Layer1},
    {kCodecNone, kCodecMpegLayer3, kCodecMpeg1Layer2, kCodecMpeg1Layer1},
};

}  // namespace

uint32_t MpegAudioHeader::BitRateKbps() const { return kBitRates[VersionBits()][LayerBits()][BitRateIndex()]; }

uint32_t MpegAudioHeader::SampleRate() const { return kSampleRates[VersionBits()][SampleRateIndex()]; }

uint32_t MpegAudioHeader::FrameSizeCoefficient() const {
    switch (LayerBits()) {
        case Layer1: return 48;
        case Layer2: return 144;
        case Layer3: return VersionBits() == Mpeg1 ? 144 : 72;
        default: return 0;
    }
}

uint32_t MpegAudioHeader::FrameLength() const {
    const uint32_t bitRate = BitRateKbps() * 1000;
    const uint32_t rate = SampleRate();
    if (bitRate == 0 || rate == 0) return 0;
    switch (LayerBits()) {
        case Layer1: return (12 * bitRate / rate + Padding()) * 4;
        case Layer2: return 144 * bitRate / rate + Padding();
        case Layer3: return (VersionBits() == Mpeg1 ? 144 : 72) * bitRate / rate + Padding();
        default: return 0;
    }
}

uint32_t MpegAudioHeader::SideInfoSize() const {
    if (VersionBits() == Mpeg1) return SingleChannel() ? 17 : 32;
    return SingleChannel() ? 9 : 17;
}

uint32_t MpegAudioHeader::CodecId() const { return kCodecIds[VersionBits()][LayerBits()]; }

std::u16string MpegAudioHeader::CodecName() const {
    return std::u16string(kVersionNames[VersionBits()]) + kLayerNames[LayerBits()];
}

bool IsMpegAudioCandidate(const uint8_t* p) {
    if (p[0] != 0xFF) return false;
    const uint8_t b1 = p[1];
    if ((b1 & 0xE0) != 0xE0) return false;
    if (((b1 >> 3) & 3) == MpegAudioHeader::MpegReserved) return false;
    if (((b1 >> 1) & 3) == MpegAudioHeader::LayerReserved) return false;
    const uint8_t b2 = p[2];
    const uint32_t bitRateIndex = b2 >> 4;
    if (bitRateIndex == 0 || bitRateIndex == 15) return false;
    return ((b2 >> 2) & 3) != 3;
}

size_t FindMpegAudioFrame(std::span<const uint8_t> data, size_t from) {
    if (data.size() < 4) return kNoFrame;
    const size_t last = data.size() - 4;  // the last offset whose 4 bytes fit
    size_t i = from;
    while (i <= last) {
        const void* hit = std::memchr(data.data() + i, 0xFF, last - i + 1);
        if (hit == nullptr) return kNoFrame;
        i = static_cast<size_t>(static_cast<const uint8_t*>(hit) - data.data());
        if (IsMpegAudioCandidate(data.data() + i)) return i;
        ++i;
    }
    return kNoFrame;
}

}  // namespace zan
