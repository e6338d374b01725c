/*
 * Unpacks the DV information block and derives from it, the handler code and the frame rate what
 * the stream header leaves out.
 */
#include "parsers/avi/DvFormat.h"

#include <cstring>

#include "formats/DvFrame.h"

namespace zan::avi {

// Reads 24 bytes; the reserved tail is ignored.
DvInfo DvInfo::Decode(const uint8_t* b) {
    DvInfo info;
    std::memcpy(info.audioSource, b + 0, 4);
    std::memcpy(info.audioControl, b + 4, 4);
    std::memcpy(info.audioSource1, b + 8, 4);
    std::memcpy(info.audioControl1, b + 12, 4);
    std::memcpy(info.videoSource, b + 16, 4);
    std::memcpy(info.videoControl, b + 20, 4);
    return info;
}

uint32_t DvInfo::AudioSampleRate() const { return dv::DecodeAudioSourceFields(audioSource).sampleRate; }

DvPictureSize DvPictureSizeFor(std::u16string_view handlerText, double frameRate) {
    // Safe on empty text, which then matches neither code.
    const std::u16string_view code = handlerText.substr(0, 4);
    // 25 frames per second: the rate minus 25, truncated toward zero, is 0.
    const bool is625 = frameRate > 24.0 && frameRate < 26.0;
    // At 29.97 frames per second, or at rate 0, this gives 720 by 480.
    if (code == u"dvsd") return {720, is625 ? 576u : 480u};
    if (code == u"dvhd") return {1440, is625 ? 1152u : 960u};
    return {};
}

}  // namespace zan::avi
