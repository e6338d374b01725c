// DV type-1 streams: one "iavs" stream carries the interleaved DV frames,
// audio included. Its "strf" chunk is a 32-byte DV information block:
//   0  audio auxiliary source pack (AAUX source)      4 bytes
//   4  audio auxiliary source control pack             4
//   8  second audio source pack                        4
//   12 second audio source control pack                4
//   16 video auxiliary source pack (VAUX source)       4
//   20 video auxiliary source control pack             4
//   24 reserved                                        8
// The picture size is implied by the handler code and the frame rate.
#pragma once

#include <cstdint>
#include <string_view>

namespace zan::avi {

inline constexpr uint32_t kDvInfoSize = 32;

struct DvInfo {
    uint8_t audioSource[4] = {};
    uint8_t audioControl[4] = {};
    uint8_t audioSource1[4] = {};
    uint8_t audioControl1[4] = {};
    uint8_t videoSource[4] = {};
    uint8_t videoControl[4] = {};

    static DvInfo Decode(const uint8_t* bytes);  // kDvInfoSize bytes

    // A first AAUX byte of 0xC0 marks a stream without audio.
    bool HasAudio() const { return audioSource[0] != 0xC0; }
    // Sampling rate of the AAUX source pack (formats/DvFrame.h): 48000,
    // 44100, 32000, or 0 for the other codes.
    uint32_t AudioSampleRate() const;
};

struct DvPictureSize {
    uint32_t width = 0;
    uint32_t height = 0;
};

// "dvsd" is 720 wide, "dvhd" 1440 (handler text compared exactly, case
// included); 25 frames per second (625-line systems) gives 576 or 1152
// lines, other rates 480 or 960. {0, 0} for any other handler.
DvPictureSize DvPictureSizeFor(std::u16string_view handlerText, double frameRate);

}  // namespace zan::avi
