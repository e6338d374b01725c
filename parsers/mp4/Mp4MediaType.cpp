/*
 * Settles the reported code in stages, the earlier ones taking precedence. An unsupported track or
 * a compressed movie header forces QuickTime without reading the INI file. Otherwise, if that file
 * exists, each codec list gives a three-way verdict and the two are combined. A code still 0 after
 * that is chosen from the tracks present.
 */
#include "parsers/mp4/Mp4MediaType.h"

#include "platform/Ini.h"
#include "platform/Text.h"

namespace zan {
namespace {

constexpr char16_t kSection[] = u"MP4OEMCFG";
// The lists are read as strings of up to 1024 units, terminator included.
constexpr size_t kMaxList = 1023;

// True when one of the comma-separated items equals item.
bool ListHas(std::u16string_view list, std::u16string_view item) {
    size_t begin = 0;
    // With "AAC,AMR" begin goes 0, 4, 8 and stops past size 7; begin equal to the size is still a
    // valid, empty item.
    while (begin <= list.size()) {
        size_t comma = list.find(u',', begin);
        if (comma == std::u16string_view::npos) comma = list.size();
        if (EqualsNoCase(list.substr(begin, comma - begin), item)) return true;
        begin = comma + 1;
    }
    return false;
}

std::u16string ReadList(platform::IniFile& ini, std::u16string_view key) {
    std::u16string list = ini.ReadString(kSection, key, u"");
    if (list.size() > kMaxList) list.resize(kMaxList);
    return list;
}

}  // namespace

int Mp4MediaType::VideoListCheck(const Mp4Facts& facts, std::u16string_view list) {
    if (!facts.videoPresent || list.empty()) return -1;
    if (facts.jpegSeen) return 1;
    // One listed codec is enough: H.264 and MPEG-4 tracks together pass with the list "H264".
    if ((facts.avc1Seen && ListHas(list, u"H264")) || (facts.mp4vSeen && ListHas(list, u"MPEG4")) ||
        (facts.s263Seen && ListHas(list, u"H263"))) {
        return 1;
    }
    return 0;
}

int Mp4MediaType::AudioListCheck(const Mp4Facts& facts, std::u16string_view list) {
    if (list.empty()) return -1;
    if (facts.pcmSeen || facts.otherAudioSeen || !facts.audioPresent) return 1;
    if ((facts.mp4aSeen && ListHas(list, u"AAC")) || (facts.amrSeen && ListHas(list, u"AMR"))) return 1;
    return 0;
}

MediaTypeCode Mp4MediaType::Decide(const Mp4Facts& facts, platform::IniFile& ini) {
    MediaTypeCode code = facts.mediaType;
    if ((facts.videoPresent && !facts.videoSupported) || (facts.audioPresent && !facts.audioSupported) ||
        facts.compressedHeader) {
        code = MediaQuickTime;
    } else if (ini.Exists()) {
        const int video = VideoListCheck(facts, ReadList(ini, u"DSPROVDEC"));
        const int audio = AudioListCheck(facts, ReadList(ini, u"DSPROADEC"));
        // A -1 beside a 1 or another -1 matches neither branch, so the code from the walk stays.
        if (video == 1 && audio == 1) {
            code = MediaMp4;
        } else if (video == 0 || audio == 0) {
            code = MediaQuickTime;
        }
    }
    // Without video or audio the code remains 0.
    if (code == 0) code = facts.videoPresent ? MediaMp4 : (facts.audioPresent ? MediaM4a : 0);
    return code;
}

}  // namespace zan
