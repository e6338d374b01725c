/*
 * Turns the text and pictures of a file's tags into attributes of one store, where the first
 * usable value of a field wins. UTF-8 text and text under a format's own field name end up in Set,
 * which trims it, records facts through SetFact and then writes the catalogue key that KeyOf
 * gives. The bits in taken_ last as long as the writer, so callers must offer the preferred tag
 * first. Pictures follow a rule of their own, in which a front cover may replace an earlier
 * picture of another type.
 */
#include "parsers/tags/TagWriter.h"

#include "core/AttributeKeys.h"
#include "core/FactRecorder.h"
#include "formats/FlacPicture.h"
#include "platform/Text.h"

namespace zan {
namespace {

std::u16string_view Trimmed(std::u16string_view text) {
    auto blank = [](char16_t c) { return c == u' ' || c == u'\0' || c == u'\t' || c == u'\r' || c == u'\n'; };
    while (!text.empty() && blank(text.front())) text.remove_prefix(1);
    while (!text.empty() && blank(text.back())) text.remove_suffix(1);
    return text;
}

// The key of each field that the original catalogue has a place for.
uint32_t KeyOf(TagField field) {
    switch (field) {
        case TagField::Title: return KeyTitle;
        case TagField::Artist: return KeyArtist;
        case TagField::Genre: return KeyGenre;
        case TagField::Album: return KeyAlbum;
        case TagField::Copyright: return KeyRights;
        case TagField::Comment: return KeyDescription;
        case TagField::Date: return KeyYear;
        // 0 stands for "no key"; Set then relies on SetFact alone to decide whether the field was
        // used.
        default: return 0;
    }
}

// The year of a date that starts with four digits ("2019-04-01"), else the
// text as it stands.
std::u16string_view YearOf(std::u16string_view date) {
    if (date.size() >= 4) {
        for (size_t i = 0; i < 4; ++i) {
            if (date[i] < u'0' || date[i] > u'9') return date;
        }
        return date.substr(0, 4);
    }
    return date;
}

}  // namespace

// The facts of the keys from 300 on that a field also gives, or only gives.
bool TagWriter::SetFact(TagField field, std::u16string_view text) {
    FactRecorder facts(store_);
    switch (field) {
        case TagField::Date: facts.Text(KeyDate, text); return true;
        case TagField::Comment: facts.Text(KeyComment, text); return true;
        case TagField::AlbumArtist: facts.Text(KeyAlbumArtist, text); return true;
        case TagField::Composer: facts.Text(KeyComposer, text); return true;
        case TagField::Encoder: facts.Text(KeyEncoder, text); return true;
        case TagField::TrackNumber: return facts.TrackNumberText(text);
        case TagField::DiscNumber: return facts.DiscNumberText(text);
        case TagField::TrackTotal:
        case TagField::DiscTotal: {
            uint32_t total = 0;
            for (char16_t c : text) {
                // Reading stops at the first character that is not a digit, so "12 tracks" gives
                // 12. The limit is tested before multiplying, which keeps the result at 1000000009
                // or less and inside 32 bits; of a longer number only the leading digits count.
                if (c < u'0' || c > u'9' || total > 100000000) break;
                total = total * 10 + static_cast<uint32_t>(c - u'0');
            }
            // No leading digits, or a total of zero, counts as nothing found: the field stays open
            // for a later tag.
            if (total == 0) return false;
            if (field == TagField::TrackTotal) facts.TrackNumber(0, total); else facts.DiscNumber(0, total);
            return true;
        }
        case TagField::Compilation:
            facts.Compilation(text == u"1" || text == u"true" || text == u"TRUE" || text == u"yes");
            return true;
        default: return false;
    }
}

void TagWriter::Set(TagField field, std::u16string_view text) {
    text = Trimmed(text);
    if (text.empty() || field == TagField::None || Taken(field)) return;
    const uint32_t key = keys_ == Keys::FactsOnly ? 0 : KeyOf(field);
    const bool fact = SetFact(field, text);
    // A field is marked taken only when it set something. With FactsOnly a title has neither key
    // nor fact and stops here.
    if (key == 0 && !fact) return;
    taken_ |= Bit(field);
    // A date is written twice: SetFact stored "2019-04-01" whole, and the year key gets "2019".
    if (key != 0) store_.SetString(key, field == TagField::Date ? YearOf(text) : text);
}

void TagWriter::SetUtf8(TagField field, std::string_view text) {
    // Set makes the same test; making it here first saves converting text that would be dropped.
    if (field == TagField::None || Taken(field)) return;
    Set(field, Utf8ToUtf16(text));
}

void TagWriter::SetNamedUtf8(std::string_view name, std::string_view text) { SetUtf8(TagFieldOfName(name), text); }

bool TagWriter::WantsPicture(uint32_t pictureType) const {
    return !havePicture_ || (!haveFrontCover_ && pictureType == kFrontCover);
}

void TagWriter::Picture(std::span<const uint8_t> bytes, uint32_t pictureType) {
    if (bytes.empty() || bytes.size() > UINT32_MAX || !WantsPicture(pictureType)) return;
    havePicture_ = true;
    // Plain assignment cannot lose a front cover, because once one is kept WantsPicture refuses
    // every later picture.
    haveFrontCover_ = pictureType == kFrontCover;
    store_.SetBlob(KeyPicture, bytes.data(), static_cast<uint32_t>(bytes.size()));
    store_.SetU32(KeyPictureValue, pictureType);
}

}  // namespace zan
