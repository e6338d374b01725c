// The media type an MP4 / QuickTime file is reported as: 517 (MP4 video),
// 4 (MP4 audio) or 515 (QuickTime: something the player side may not
// decode). An OEM can narrow the codecs it decodes with two lists in the
// main INI file, section "MP4OEMCFG": "DSPROVDEC" for video ("H264",
// "MPEG4", "H263") and "DSPROADEC" for audio ("AAC", "AMR"), items
// separated by commas and compared without regard to case.
#pragma once

#include <string>
#include <string_view>

#include "core/MediaTypes.h"
#include "parsers/mp4/Mp4Context.h"
#include "platform/Ini.h"

namespace zan {

class Mp4MediaType {
public:
    // 1: the video the file holds is in the list; 0: it is not; -1: no
    // list, or no video.
    static int VideoListCheck(const Mp4Facts& facts, std::u16string_view list);
    // 1: the audio is in the list (PCM and the other simple formats always
    // are, and so is a file without audio); 0: it is not; -1: no list.
    static int AudioListCheck(const Mp4Facts& facts, std::u16string_view list);

    // The code for what the walk found; ini is the main INI file. The
    // current code (facts.mediaType) stays when nothing decides otherwise.
    static MediaTypeCode Decide(const Mp4Facts& facts, platform::IniFile& ini);
};

}  // namespace zan
