// Matroska codec identifiers ("V_MPEG4/ISO/AVC", "A_VORBIS", ...) to the
// library's codec names and ids.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "io/ByteView.h"

namespace zan {

struct MkvCodec {
    std::u16string name;
    uint32_t codecId = 0;
};

// Compared without regard to case. An identifier outside the table is
// named by its own text, with codec id 0.
MkvCodec MkvCodecFromId(std::string_view codecId);

// The two compatibility modes carry a Windows format structure in the
// track's codec private data instead of a codec of their own.
bool IsMkvVideoForWindows(std::string_view codecId);  // "V_MS/VFW/FOURCC"
bool IsMkvAudioCompression(std::string_view codecId);  // "A_MS/ACM"

// "A_OPUS": decoded at 48 kHz whatever rate the track states.
bool IsMkvOpus(std::string_view codecId);
// "A_AAC" and its profile forms ("A_AAC/MPEG4/LC/SBR", ...): the codec
// private data, when there is one, holds the AudioSpecificConfig.
bool IsMkvAac(std::string_view codecId);
// "A_PCM/INT/BIG", "A_PCM/INT/LIT", "A_PCM/FLOAT/IEEE": linear PCM, whose
// bit rate is bits x channels x rate.
bool IsMkvPcm(std::string_view codecId);
bool IsMkvVorbis(std::string_view codecId);
// Codecs whose frames start with a header that states the bit rate: MPEG
// audio ("A_MPEG/L1" to "L3") and AC-3 ("A_AC3", "A_AC3/BSID9", "/BSID10",
// "A_EAC3").
enum class MkvFrameHeader { None, MpegAudio, Ac3 };
MkvFrameHeader MkvFrameHeaderOf(std::string_view codecId);

// From a BITMAPINFOHEADER (compression FourCC at offset 16) and a
// WAVEFORMATEX (format tag at offset 0), both little-endian; a block
// shorter than the field gives the field as 0.
MkvCodec MkvCodecFromBitmapHeader(std::string_view privateData);
MkvCodec MkvCodecFromWaveFormat(std::string_view privateData);

// Bit rates the codec private data gives: a WAVEFORMATEX's bytes per
// second x 8 (for PCM without them, pcmBitRate); the nominal bit rate of
// the Vorbis identification header in Xiph-laced Vorbis headers. 0 when
// there is none.
uint32_t MkvWaveFormatBitRate(std::string_view privateData, uint32_t pcmBitRate);
// Bytes of Xiph lacing read at most before the identification header.
inline constexpr size_t kMaxVorbisLacing = 1024;
uint32_t MkvVorbisNominalBitRate(ByteView privateData);

}  // namespace zan
