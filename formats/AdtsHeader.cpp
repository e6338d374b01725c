/*
 * Unpacks ADTS header bytes by shifts and masks, filling the other fields even when sync comes out
 * false; b must have seven readable bytes.
 */
#include "formats/AdtsHeader.h"

namespace zan {
namespace {

constexpr uint32_t kSampleRates[16] = {96000, 88200, 64000, 48000, 44100, 32000, 24000, 22050,
                                       16000, 12000, 11025, 8000,  0,     0,     0,     0};

}  // namespace

AdtsHeader AdtsHeader::Parse(const uint8_t* b) {
    AdtsHeader h;
    h.sync = b[0] == 0xFF && (b[1] & 0xF0) == 0xF0;
    h.layer = (b[1] >> 1) & 3;
    h.profile = b[2] >> 6;
    h.sampleRateIndex = (b[2] >> 2) & 15;
    // Straddles two bytes: low bit 1 and top bits 01 give 5.
    h.channelConfig = ((b[2] & 1u) << 2) | (b[3] >> 6);
    h.frameLength = AdtsFrameLength(b);
    h.rawBlocks = (b[6] & 3u) + 1;
    return h;
}

uint32_t AdtsHeader::SampleRate() const { return kSampleRates[sampleRateIndex & 15]; }

}  // namespace zan
