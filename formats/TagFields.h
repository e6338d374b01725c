// The tag fields a music library asks for, and the names that the
// name/value tag formats give them: Vorbis comments (FLAC, Ogg), APEv2 items
// (WavPack, Monkey's Audio, Musepack, TrueAudio) and CAF "info" strings use
// free-form names, compared without regard to case, with a few spellings
// per field ("TRACKNUMBER", "Track", "track number").
#pragma once

#include <string_view>

namespace zan {

enum class TagField {
    None,
    Title,
    Artist,
    Album,
    Genre,
    Date,  // as stored: "2019", "2019-04-01"
    Comment,
    Copyright,
    TrackNumber,  // "3" or "3/12"
    TrackTotal,
    DiscNumber,  // "1" or "1/2"
    DiscTotal,
    AlbumArtist,
    Composer,
    Encoder,
    Compilation,  // "1" when set
};

// The field a name stands for; None for names that are not read.
TagField TagFieldOfName(std::string_view name);

// The field of a Windows Media attribute name (ASF descriptors and
// metadata records, the attributes of WTV and DVR-MS recordings):
// "WM/TrackNumber", "WM/PartOfSet", "WM/AlbumArtist", "WM/Composer",
// "WM/Year", "WM/EncodingSettings", "WM/ToolName", "WM/IsCompilation",
// "Description"; a name without the "WM/" prefix as TagFieldOfName reads
// it (writers that use the common names: "date", "compilation"). The
// 0-based "WM/Track" is not one of them (see kWindowsMediaTrack).
TagField WindowsMediaTagField(std::u16string_view name);
inline constexpr std::u16string_view kWindowsMediaTrack = u"WM/Track";

}  // namespace zan
