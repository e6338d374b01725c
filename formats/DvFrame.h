// DV frames (IEC 61834, SMPTE 314M), as raw DV files and the DV essence of
// other containers store them. A frame is 10 (525/60) or 12 (625/50) DIF
// sequences per channel, one channel for 25 Mbit/s, two for 50 Mbit/s,
// four for 100 Mbit/s; a sequence is 150 DIF blocks of 80 bytes, each
// starting with a 3-byte ID: section type (top 3 bits of byte 0: 0 header,
// 1 subcode, 2 VAUX, 3 audio, 4 video), sequence number (top 4 bits of
// byte 1), block number (byte 2). In each sequence:
//
//   block 0      header; bit 7 of byte 3 (DSF): 0 525/60, 1 625/50
//   blocks 1-2   subcode
//   blocks 3-5   VAUX: 15 packs of 5 bytes each, from byte 3
//   then 9 audio blocks (6, 22, 38 ... 134: every 16th) among 135 video
//   blocks; an audio block's first 5 bytes after its ID are an AAUX pack
//
// A pack is an ID byte and four bytes PC1 to PC4:
//   0x50 AAUX source: PC1 bit 7 unlocked, low 6 bits the samples above the
//        frame's minimum; PC3 bit 5 50/60 (1 for 50), low 5 bits STYPE;
//        PC4 bits 3-5 SMP (0 48 kHz, 1 44.1 kHz, 2 32 kHz), bits 0-2 QU
//        (0 16-bit linear, 1 12-bit non-linear, 2 20-bit)
//   0x60 VAUX source: PC3 bit 5 50/60, low 5 bits STYPE (0 25 Mbit/s,
//        4 50 Mbit/s, 0x14 1080-line and 0x18 720-line 100 Mbit/s)
//   0x61 VAUX source control: PC2 low 3 bits DISP (0 4:3, 2 16:9)
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>

namespace zan::dv {

inline constexpr size_t kBlockSize = 80;
inline constexpr size_t kSequenceSize = 150 * kBlockSize;
inline constexpr uint8_t kAudioSourcePack = 0x50;
inline constexpr uint8_t kVideoSourcePack = 0x60;
inline constexpr uint8_t kVideoControlPack = 0x61;

struct AudioSource {
    uint32_t sampleRate = 0;  // 0 for a reserved SMP code
    uint8_t quantization = 0;
    uint8_t stype = 0;
    // Stereo pairs the frame carries (one stream each): STYPE 0 one pair,
    // 2 two, 3 four; 12-bit sound at 32 kHz in STYPE 0 is two pairs (the
    // four-channel mode of 25 Mbit/s). 0 for the reserved types.
    uint32_t Pairs() const;
};

// The profile of the picture: the frame's size in bytes, its picture and
// its rate.
struct Profile {
    uint32_t frameBytes = 0;
    uint32_t width = 0;
    uint32_t height = 0;
    uint32_t rateNum = 0;
    uint32_t rateDen = 1;
    uint32_t bitRate = 0;  // of the video, bits per second
    // The chroma sampling: 4:1:1 for 525/60 at 25 Mbit/s and for 625/50 of
    // SMPTE 314M, 4:2:0 for 625/50 of IEC 61834, 4:2:2 from 50 Mbit/s up.
    const char16_t* chroma = u"4:2:0";
};

// What the first two DIF sequences of a frame tell.
struct FrameInfo {
    bool system625 = false;  // DSF
    uint8_t videoStype = 0;
    bool wide = false;  // 16:9
    uint8_t applicationId = 0;  // APT, low 3 bits of header byte 4: 0 IEC 61834, 1 SMPTE 314M
    std::optional<AudioSource> audio;
    Profile profile;
};

// Whether the bytes start with the blocks of a DIF sequence 0: a header,
// subcode, VAUX, audio and video block where each belongs.
bool IsDifSequenceStart(std::span<const uint8_t> bytes);

// Reads the frame whose first bytes (one or two DIF sequences) are given;
// empty when they do not start a DIF sequence.
std::optional<FrameInfo> ReadFrame(std::span<const uint8_t> bytes);

// The profile of a system, VAUX STYPE and application ID; a type this
// table does not know is taken as 25 Mbit/s.
Profile ProfileOf(bool system625, uint8_t videoStype, uint8_t applicationId = 0);

// An AAUX source pack (its 5 bytes).
AudioSource DecodeAudioSource(const uint8_t* pack);
// The same from PC1 to PC4 alone (4 bytes), as a container's DV
// information block stores the pack without its ID.
AudioSource DecodeAudioSourceFields(const uint8_t* pc);

}  // namespace zan::dv
