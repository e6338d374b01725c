// The media subtypes (GUIDs) of MPEG and DirectShow media types, as the MPEG
// stream engine and WTV stream descriptions give them, to codec names and ids.
#pragma once

#include <cstdint>
#include <string_view>

#include "zanMediaInfo.h"

namespace zan {

struct SubtypeCodec {
    std::u16string_view name;  // "Unknown" for a subtype not in the table
    uint32_t codecId;          // 0 then
    bool otherAudio;           // audio other than MPEG-1/2 audio
};

SubtypeCodec VideoSubtypeCodec(const ZanGuid& subtype);
SubtypeCodec AudioSubtypeCodec(const ZanGuid& subtype);
// The two MPEG-1 video subtypes, whose aspect ratio codes give the sample
// shape, not the display's.
bool IsMpeg1VideoSubtype(const ZanGuid& subtype);
bool IsH264Subtype(const ZanGuid& subtype);

}  // namespace zan
