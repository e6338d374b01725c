/*
 * Maps a path to a media type code by its name alone, without opening the file. The path is cut
 * down to the text after its last dot, and that text is looked up row by row in a constant table.
 * The extension is a view into the caller's text, so it is valid only as long as that text is.
 */
#include "api/Extension.h"

#include <initializer_list>

#include "platform/Text.h"

namespace zan {
namespace {

// The initializer_list only refers to its elements. That suits rows of a table that lives as long
// as the program; a row filled in later could be left dangling.
struct ExtensionRow {
    std::initializer_list<const char16_t*> extensions;
    MediaTypeCode code;
};

// Compared case-insensitively in this order; the first match wins.
const ExtensionRow kExtensionTable[] = {
    {{u"AVI", u"AV", u"DIVX"}, MediaAvi},
    {{u"MKV", u"MKS", u"WEBM", u"MKA"}, MediaMatroska},
    {{u"MOV", u"QT"}, MediaQuickTime},
    {{u"WMV", u"ASF", u"ASX"}, MediaAsf},
    {{u"WMA"}, MediaWmaAudio},
    {{u"WAV"}, MediaWav},
    {{u"AAC"}, MediaAac},
    {{u"AMR"}, MediaAmr},
    {{u"RA", u"RMA"}, MediaRealAudio},
    {{u"RM", u"RAM", u"RMF", u"RMVB"}, MediaRealMedia},
    {{u"MP3"}, MediaMp3},
    {{u"MPA", u"MP2", u"MP1"}, MediaMpegAudio},
    {{u"OGG", u"OGA", u"OPUS", u"SPX"}, MediaOggAudio},
    {{u"OGM", u"OGV"}, MediaOggVideo},
    {{u"BMP", u"JPG", u"JPEG", u"WMF", u"EMF", u"FPX", u"GIF", u"PCD", u"PCX", u"PNG", u"PSD",
      u"TGA", u"ARW", u"CR2", u"CRW", u"DCR", u"DNG", u"ERF", u"KDC", u"MEF", u"NEF", u"ORF",
      u"PEF", u"PSF", u"SR2", u"X3F", u"RAW", u"MRW", u"RAF", u"TIF", u"SRF", u"RW2", u"TIFF"},
     MediaImage},
    {{u"APIC"}, MediaAttachedPicture},
    {{u"mp4", u"3GP", u"m4v", u"f4v", u"3G2"}, MediaMp4},
    {{u"m4a"}, MediaM4a},
    {{u"MPG", u"MPEG", u"DAT", u"VOB", u"M1V", u"M2V", u"M2P", u"tp", u"MPE", u"MPV", u"trp", u"ts",
      u"evo", u"m2ts", u"mts", u"mod", u"tod"},
     MediaMpegStream},
    {{u"SWF", u"AAF"}, MediaSwf},
    {{u"FLV"}, MediaFlv},
    {{u"dvr-ms"}, MediaDvrMs},
    {{u"PPT", u"PPTM", u"PPTX", u"PPS", u"PPSM", u"POT", u"POTX", u"PPSX"}, MediaPresentation},
    {{u"WTV"}, MediaWtv},
    {{u"JPS", u"MPO"}, MediaStereoImage},
};

// The extension buffer of the path splitter holds 255 characters.
constexpr size_t kMaxExtension = 255;

}  // namespace

std::u16string_view GetExtension(std::u16string_view path) {
    // Text behind an embedded null is dropped first, so it cannot supply the separator or the dot.
    const size_t nul = path.find(u'\0');
    if (nul != std::u16string_view::npos) path = path.substr(0, nul);
    const size_t separator = path.find_last_of(u"/\\:");
    const size_t nameStart = separator == std::u16string_view::npos ? 0 : separator + 1;
    const size_t dot = path.find_last_of(u'.');
    // A dot before the name belongs to a folder: in C:\a.b\file the dot is at 4 and the name
    // starts at 7, so the result is empty.
    if (dot == std::u16string_view::npos || dot < nameStart) return {};
    // For clip.tar.mkv this gives mkv; for a name ending in a dot it gives an empty view.
    return path.substr(dot + 1);
}

MediaTypeCode MediaTypeFromExtension(std::u16string_view path) {
    const std::u16string_view ext = GetExtension(path);
    if (ext.empty() || ext.size() > kMaxExtension) return MediaUnknown;
    for (const auto& row : kExtensionTable) {
        for (const char16_t* candidate : row.extensions) {
            if (EqualsNoCase(ext, candidate)) return row.code;
        }
    }
    return MediaUnknown;
}

}  // namespace zan
