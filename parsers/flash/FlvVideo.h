// The first bytes of an FLV video tag: the codec ID in the low nibble of
// the tag's first byte (the frame type in the high nibble), then per codec
// a picture header that gives the picture size:
//   2     Sorenson H.263: the picture start code and the size code
//   3, 6  screen video (versions 1 and 2): block size and picture size
//   4, 5  VP6 and VP6 with alpha: the size adjustment byte, then the VP6
//         frame header of a key frame
//   7     H.264: an AVC packet type, a composition time and, in packet
//         type 0, the AVC decoder configuration record
#pragma once

#include <cstddef>
#include <cstdint>

#include "formats/VideoConfigRecords.h"

#include "core/AttributeStore.h"

namespace zan::flv {

inline constexpr uint8_t kCodecSorenson = 2;
inline constexpr uint8_t kCodecScreen = 3;
inline constexpr uint8_t kCodecVp6 = 4;
inline constexpr uint8_t kCodecVp6Alpha = 5;
inline constexpr uint8_t kCodecScreen2 = 6;
inline constexpr uint8_t kCodecAvc = 7;

struct VideoHeader {
    const char16_t* codecName = nullptr;
    uint32_t codecId = 0;
    uint32_t width = 0;
    uint32_t height = 0;
    // Bit depth and colour of an AVC sequence header's parameter set.
    VideoCodingFacts coding;
};

// True when the codec is one whose picture header is read here.
bool IsDecodableVideo(uint8_t codec);

// The codec's name and id without a picture size (for a stream whose
// picture header never came).
VideoHeader VideoCodecOnly(uint8_t codec);

// Reads the picture header of `data`, the tag's bytes after its first
// byte. False when the header is not one that gives a size: a bad start
// code, a VP6 inter frame, an H.264 packet that is not a sequence header,
// bytes cut short. The AVC record also sets the profile attributes.
bool ReadVideoHeader(uint8_t codec, const uint8_t* data, size_t size, AttributeStore& attributes, VideoHeader* out);

}  // namespace zan::flv
