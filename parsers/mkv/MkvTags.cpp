/*
 * Collects name and text pairs in file order, each with the level it applies to, and then turns
 * them into attributes in a single pass. Nothing reaches the store while tags are being added,
 * because the choice between tags of one name depends on the levels of them all. Apply therefore
 * has to come after the last Add. With no tags added, it still passes on the writing application.
 */
#include "parsers/mkv/MkvTags.h"

#include "core/AttributeKeys.h"
#include "parsers/tags/TagWriter.h"
#include "platform/Text.h"

namespace zan {
namespace {

struct LevelName {
    std::string_view name;
    uint32_t level;
};

// The TargetType names of each level.
constexpr LevelName kLevelNames[] = {
    {"COLLECTION", 70}, {"EDITION", 60}, {"ISSUE", 60},   {"VOLUME", 60},  {"OPUS", 60},    {"SEASON", 60},
    {"SEQUEL", 60},     {"ALBUM", 50},   {"OPERA", 50},   {"CONCERT", 50}, {"MOVIE", 50},   {"EPISODE", 50},
    {"PART", 40},       {"SESSION", 40}, {"TRACK", 30},   {"SONG", 30},    {"CHAPTER", 30}, {"SUBTRACK", 20},
    {"MOVEMENT", 20},   {"SCENE", 20},   {"SHOT", 10},
};

}  // namespace

MkvTags::Level MkvTags::LevelOf(uint64_t targetTypeValue, std::string_view targetType) {
    // A nonzero number wins over the name, and values above 100 are held at 100, so 250 gives
    // level 100.
    if (targetTypeValue != 0) return {targetTypeValue <= 100 ? static_cast<uint32_t>(targetTypeValue) : 100, true};
    for (const LevelName& row : kLevelNames) {
        if (EqualsNoCase(Utf8ToUtf16(targetType), Utf8ToUtf16(row.name))) return {row.level, true};
    }
    // An empty or unlisted name ends here with level 50 and given false, which Apply tells apart
    // from an explicit 50.
    return {};
}

void MkvTags::Add(Level level, std::u16string name, std::u16string text) {
    // An empty text is dropped here so that it cannot win at a low level and hide a filled tag
    // above it.
    if (Full() || text.empty()) return;
    tags_.push_back({level, std::move(name), std::move(text)});
}

// The result points into tags_, so it holds only until the next Add. An empty wanted accepts every
// tag of the name.
const MkvTags::Simple* MkvTags::Lowest(std::u16string_view name, const Wanted& wanted) const {
    const Simple* best = nullptr;
    for (const Simple& tag : tags_) {
        if (!EqualsNoCase(tag.name, name) || (wanted && !wanted(tag))) continue;
        // The strict comparison keeps the earlier tag when two share a level.
        if (best == nullptr || tag.level.value < best->level.value) best = &tag;
    }
    return best;
}

bool MkvTags::AnyBelow(std::u16string_view name, uint32_t level) const {
    for (const Simple& tag : tags_) {
        if (tag.level.value < level && EqualsNoCase(tag.name, name)) return true;
    }
    return false;
}

void MkvTags::Apply(AttributeStore& store, bool haveTitle, std::u16string_view writingApp) const {
    const Wanted any;
    // Matching given as well splits PART_NUMBER at level 50: under an explicit 50 it is the disc
    // number, under the default 50 the track number.
    const auto at = [](uint32_t level, bool given) {
        return Wanted([=](const Simple& t) { return t.level.value == level && t.level.given == given; });
    };
    const auto atLevel = [](uint32_t level) { return Wanted([=](const Simple& t) { return t.level.value == level; }); };
    // The album's title is the TITLE above the lowest level that has one.
    const bool titledBelowAlbum = AnyBelow(u"TITLE", kAlbumLevel);

    if (const Simple* t = Lowest(u"TITLE", any); t != nullptr && !haveTitle) store.SetString(KeyTitle, t->text);
    if (const Simple* t = Lowest(u"ARTIST", any)) store.SetString(KeyArtist, t->text);
    if (const Simple* t = Lowest(u"GENRE", any)) store.SetString(KeyGenre, t->text);
    const Simple* album = Lowest(u"ALBUM", any);
    // TITLE at 30 and at 50 gives the album from the one at 50; a lone TITLE at 50 sets no album.
    if (album == nullptr && titledBelowAlbum) album = Lowest(u"TITLE", [](const Simple& t) { return t.level.value >= kAlbumLevel; });
    if (album != nullptr) store.SetString(KeyAlbum, album->text);

    // Facts, in order of preference: a field keeps its first value.
    struct Rule {
        TagField field;
        std::u16string_view name;
        Wanted wanted;
    };
    const Rule rules[] = {
        {TagField::TrackNumber, u"PART_NUMBER", at(kTrackLevel, true)},
        {TagField::TrackNumber, u"PART_NUMBER", at(kAlbumLevel, false)},
        {TagField::TrackTotal, u"TOTAL_PARTS", atLevel(kAlbumLevel)},
        {TagField::DiscNumber, u"PART_NUMBER", at(kAlbumLevel, true)},
        {TagField::DiscNumber, u"DISC", any},
        {TagField::DiscNumber, u"DISCNUMBER", any},
        {TagField::DiscTotal, u"TOTAL_PARTS", atLevel(kVolumeLevel)},
        {TagField::AlbumArtist, u"ALBUM_ARTIST", any},
        {TagField::AlbumArtist, u"ARTIST", at(kAlbumLevel, true)},
        {TagField::Composer, u"COMPOSER", any},
        {TagField::Date, u"DATE_RELEASED", any},
        {TagField::Date, u"DATE_RECORDED", any},
        {TagField::Date, u"DATE", any},
        {TagField::Comment, u"COMMENT", any},
        {TagField::Encoder, u"ENCODER", any},
        {TagField::Compilation, u"COMPILATION", any},
    };
    TagWriter facts(store, TagWriter::Keys::FactsOnly);
    for (const Rule& rule : rules) {
        if (const Simple* t = Lowest(rule.name, rule.wanted)) facts.Set(rule.field, t->text);
    }
    // This comes after the rules so that an ENCODER tag has already taken the field.
    facts.Set(TagField::Encoder, writingApp);
}

}  // namespace zan
