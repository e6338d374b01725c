// The first byte of an FLV audio tag: sound format (bits 7-4), sound rate
// code (bits 3-2: 5500, 11025, 22050, 44100 Hz), sample size (bit 1: 8 or
// 16 bits) and sound type (bit 0: mono or stereo). An AAC tag (format 10)
// goes on with a packet type, 0 for the sequence header that holds the
// AudioSpecificConfig.
#pragma once

#include <cstddef>
#include <cstdint>

#include "core/StreamRecords.h"

namespace zan::flv {

inline constexpr uint8_t kSoundAac = 10;

struct AudioHeader {
    const char16_t* codecName = u"UnKnown";
    uint32_t codecId = 0;
    uint32_t samplesPerSec = 0;
    uint16_t channels = 0;
    uint16_t bitsPerSample = 0;
    // Linear PCM (formats 0 and 3), whose bit rate is bits x channels x
    // rate; for the compressed formats only the stream itself or the
    // metadata can tell it.
    bool pcm = false;
    // From the MPEG audio frame header of an MP3 tag; 0 when none was read.
    uint32_t frameBitRate = 0;
};

// What the flags byte says.
AudioHeader ReadAudioFlags(uint8_t flags);

// True for an AAC tag whose body (the bytes after the flags byte) is a
// sequence header; its AudioSpecificConfig then replaces the rate and
// channels of the flags, which are fixed at 44100 Hz stereo for AAC.
bool ApplyAacSequenceHeader(const uint8_t* body, size_t size, AudioHeader* header);

// An MP3 tag (formats 2 and 14) whose body starts with an MPEG audio frame
// header: its sample rate and channels replace those of the flags, whose
// rate codes stop at 44100 Hz (48 kHz MP3 is stored with code 3), and it
// gives the bit rate.
bool ApplyMp3FrameHeader(uint8_t flags, const uint8_t* body, size_t size, AudioHeader* header);

// The audio fields of both stream records.
AudioFormat AudioFormatOf(const AudioHeader& header);

}  // namespace zan::flv
