// The RealAudio header: the start of a stand-alone RealAudio file (".ra"
// files) and the type-specific data of a RealAudio stream in a RealMedia
// file. All fields are big-endian. Offsets from the ".ra\xFD" signature:
//
//    0  ".ra" 0xFD          4  version (3, 4 or 5)
//   16  header version      42  frame size (the block alignment)
//   version 4:  48 sample rate, 52 sample size, 54 channels,
//               56 u8 length L + interleaver id, 57+L u8 length (4) + codec
//               four-character code, then 3 bytes, then u8-counted title
//               and author (stand-alone files)
//   version 5:  54 sample rate, 58 sample size, 60 channels,
//               62 interleaver id, 66 codec four-character code
//   version 3 (RealAudio 1.0, 14.4 kbit/s coding, mono at 8000 Hz):
//                6 header size (u16), 18 data size (u32), 22 u8-counted
//               title, author, copyright and comment
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>

#include "core/StreamRecords.h"

namespace zan::rm {

inline constexpr uint32_t kRealAudioSignature = 0x2E7261FD;  // ".ra" 0xFD

struct RealAudioHeader {
    uint16_t version = 0;
    AudioFormat wave{};      // tag, channels, rate, block alignment, sample size
    uint32_t fourcc = 0;     // codec code as read (big-endian), 0 when absent
};

// Decodes a version 4 or 5 header at the first ".ra" of block (the
// signature need not be at offset 0). Empty when there is no signature,
// fewer than 48 bytes follow it, or a field the version needs lies past
// the block. Other versions give a header with a zero wave format.
std::optional<RealAudioHeader> ReadRealAudioHeader(std::span<const uint8_t> block);

// Wave format tag for a codec four-character code, compared upper-cased;
// 0 for codes without one.
uint16_t RealAudioFormatTag(uint32_t fourcc);

}  // namespace zan::rm
