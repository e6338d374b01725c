// The DirectShow media type of a WTV stream description: a major type
// (video or audio), a subtype (the codec), a format type and a format
// block of that type (WAVEFORMATEX for audio, VIDEOINFOHEADER2 or
// MPEG2VIDEOINFO for video, see formats/VideoInfoHeader.h).
//
// A stream that went through the recorder's copy-protection filters has a
// placeholder subtype and format type; the real ones are then the last 32
// bytes of the format block, after the real block.
#pragma once

#include <optional>
#include <string_view>

#include "core/StreamRecords.h"
#include "io/ByteView.h"
#include "io/Guid.h"

namespace zan::wtv {

struct MediaType {
    Guid major{};
    Guid subtype{};
    Guid formatType{};
};

// The stream record of a video or audio media type whose format block is
// the view; empty for any other major type (subtitles, data, sections).
std::optional<StreamRecord> DecodeMediaType(MediaType type, ByteView& format);

// The codec of a subtitle media type, in the names common tools give them
// ("dvb_subtitle", "dvb_teletext", "eia_608"); empty for any other type.
std::optional<std::u16string_view> SubtitleCodec(const MediaType& type);

}  // namespace zan::wtv
