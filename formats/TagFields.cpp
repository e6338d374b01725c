#include "formats/TagFields.h"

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

}  // namespace

TagField TagFieldOfName(std::string_view name) {
    for (const NameRow& row : kNames) {
        if (SameNoCase(name, row.name)) return row.field;
    }
    return TagField::None;
}

}  // namespace zan
