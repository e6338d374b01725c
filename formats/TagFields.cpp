#include "formats/TagFields.h"

#include <string>

namespace zan {
namespace {

struct NameRow {
    const char* name;
    TagField field;
};

// Spellings of the Vorbis comment recommendations, of the APEv2 item keys
// and of the CAF information dictionary; writers use either case.
constexpr NameRow kNames[] = {
    {"title", TagField::Title},
    {"artist", TagField::Artist},
    {"album", TagField::Album},
    {"genre", TagField::Genre},
    {"date", TagField::Date},
    {"year", TagField::Date},
    {"recorded date", TagField::Date},
    {"comment", TagField::Comment},
    {"comments", TagField::Comment},
    {"description", TagField::Comment},
    {"copyright", TagField::Copyright},
    {"tracknumber", TagField::TrackNumber},
    {"track", TagField::TrackNumber},
    {"track number", TagField::TrackNumber},
    {"tracktotal", TagField::TrackTotal},
    {"totaltracks", TagField::TrackTotal},
    {"discnumber", TagField::DiscNumber},
    {"disc", TagField::DiscNumber},
    {"disctotal", TagField::DiscTotal},
    {"totaldiscs", TagField::DiscTotal},
    {"albumartist", TagField::AlbumArtist},
    {"album artist", TagField::AlbumArtist},
    {"album_artist", TagField::AlbumArtist},
    {"composer", TagField::Composer},
    {"encoder", TagField::Encoder},
    {"encodedby", TagField::Encoder},
    {"encoded by", TagField::Encoder},
    {"encoding application", TagField::Encoder},
    {"compilation", TagField::Compilation},
};

char Lower(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

bool SameNoCase(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i) {
        if (Lower(a[i]) != Lower(b[i])) return false;
    }
    return true;
}

struct WideNameRow {
    std::u16string_view name;
    TagField field;
};

// The Windows Media attributes of a music library. The title, author,
// genre and album have their places in the families' own rules.
constexpr WideNameRow kWindowsMediaNames[] = {
    {u"WM/TrackNumber", TagField::TrackNumber},
    {u"WM/PartOfSet", TagField::DiscNumber},
    {u"WM/AlbumArtist", TagField::AlbumArtist},
    {u"WM/Composer", TagField::Composer},
    {u"WM/Year", TagField::Date},
    {u"WM/EncodingSettings", TagField::Encoder},
    {u"WM/ToolName", TagField::Encoder},
    {u"WM/IsCompilation", TagField::Compilation},
    {u"Description", TagField::Comment},
};

char16_t Lower16(char16_t c) { return c >= u'A' && c <= u'Z' ? static_cast<char16_t>(c - u'A' + u'a') : c; }

bool SameNoCase16(std::u16string_view a, std::u16string_view b) {
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i) {
        if (Lower16(a[i]) != Lower16(b[i])) return false;
    }
    return true;
}

}  // namespace

TagField WindowsMediaTagField(std::u16string_view name) {
    for (const WideNameRow& row : kWindowsMediaNames) {
        if (SameNoCase16(name, row.name)) return row.field;
    }
    if (name.size() >= 3 && SameNoCase16(name.substr(0, 3), u"WM/")) return TagField::None;
    // The common names are ASCII; anything else names no field.
    std::string ascii;
    for (char16_t c : name) {
        if (c == 0 || c > 0x7E || ascii.size() > 32) return TagField::None;
        ascii.push_back(static_cast<char>(c));
    }
    return TagFieldOfName(ascii);
}

TagField TagFieldOfName(std::string_view name) {
    for (const NameRow& row : kNames) {
        if (SameNoCase(name, row.name)) return row.field;
    }
    return TagField::None;
}

}  // namespace zan
