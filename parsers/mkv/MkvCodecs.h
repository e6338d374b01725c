// Matroska codec identifiers ("V_MPEG4/ISO/AVC", "A_VORBIS", ...) to the
// library's codec names and ids.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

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

// From a BITMAPINFOHEADER (compression FourCC at offset 16) and a
// WAVEFORMATEX (format tag at offset 0), both little-endian; a block
// shorter than the field gives the field as 0.
MkvCodec MkvCodecFromBitmapHeader(std::string_view privateData);
MkvCodec MkvCodecFromWaveFormat(std::string_view privateData);

}  // namespace zan
