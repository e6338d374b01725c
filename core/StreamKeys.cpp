#include "core/StreamKeys.h"

#include <algorithm>
#include <cstdint>
#include <string_view>

#include "core/AttributeKeys.h"

namespace zan {
namespace {

// The audio format attribute holds the record's first 20 bytes: format tag,
// channels, sample rate, bytes per second, block alignment, bits per sample
// and the extra field.
constexpr uint32_t kAudioFormatBytes = 20;

uint16_t SizeKey(uint32_t pixels) { return static_cast<uint16_t>(std::min<uint32_t>(pixels, UINT16_MAX)); }

std::u16string_view CodecName(const StreamRecord& record) {
    return std::u16string_view(reinterpret_cast<const char16_t*>(record.info.codecName));
}

}  // namespace

void SetVideoStreamKeys(AttributeStore& attributes, const StreamRecord& video) {
    const VideoFormat& v = video.info.format.video;
    attributes.SetBool(KeyHasVideo, 1);
    attributes.SetU16(KeyWidth, SizeKey(v.width));
    attributes.SetU16(KeyHeight, SizeKey(v.height));
    attributes.SetDouble(KeyFrameRate, v.frameRate);
    attributes.SetU32(KeyVideoBitRate, v.bitRate);
    attributes.SetString(KeyVideoCodecName, CodecName(video));
}

void SetAudioStreamKeys(AttributeStore& attributes, const StreamRecord& audio) {
    attributes.SetBool(KeyHasAudio, 1);
    attributes.SetU32(KeyAudioBitRate, audio.format.format.audio.bitRate);
    attributes.SetString(KeyAudioCodecName, CodecName(audio));
    attributes.SetBlob(KeyAudioFormat, audio.info.format.bytes, kAudioFormatBytes);
}

}  // namespace zan
