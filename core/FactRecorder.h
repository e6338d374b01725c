// The facts of the attribute keys from 300 upward, recorded the same way
// by every family: the facts of each stream, the lists of subtitle tracks
// and chapters, the tags of a music library and the facts of a picture.
// Parsers call these instead of setting the keys themselves, so that every
// family checks, caps and numbers them alike:
//
//     FactRecorder facts(attributes);
//     facts.Language(streamIndex, u"eng");
//     facts.Rotation(streamIndex, 90);
//     while (facts.AddChapter(startMs, title)) ...   // false once full
//
// A stream's facts are under ZAN_ITEM_KEY(fact, stream index), the index
// being its place among the stream records (as GetStreamInfo numbers
// them); streams, subtitle tracks and chapters from ZAN_MAX_ITEMS on have
// no facts. Values that cannot be right (a language code of 64 KB, a
// rotation that is not a quarter turn) are not recorded.
#pragma once

#include <cstdint>
#include <string_view>

#include "core/AttributeStore.h"
#include "formats/ColourDescription.h"

namespace zan {

class FactRecorder {
public:
    explicit FactRecorder(AttributeStore& store) : store_(store) {}

    // Longest text kept, in UTF-16 units; longer text is cut.
    static constexpr size_t kMaxText = 4096;
    // Longest language code kept (a BCP 47 tag of a few subtags).
    static constexpr size_t kMaxLanguage = 35;

    // --- facts of one stream ---------------------------------------------
    // ISO 639-2 ("eng") or BCP 47 ("en-US") as stored: letters, digits and
    // hyphens only.
    void Language(uint32_t stream, std::u16string_view code);
    void Language(uint32_t stream, std::string_view ascii);
    // Degrees clockwise; only quarter turns are kept (taken modulo 360).
    void Rotation(uint32_t stream, uint32_t degreesClockwise);
    // The size the picture plays at; 0 in either leaves both unset.
    void DisplaySize(uint32_t stream, uint32_t width, uint32_t height);
    // Bits per luma sample, 1 to 32.
    void BitDepth(uint32_t stream, uint32_t bits);
    // "4:2:0", "4:2:2", "4:4:4", "4:1:1" or "4:0:0"; other text is not kept.
    void ChromaSubsampling(uint32_t stream, std::u16string_view sampling);
    // Sets the code points the description gives (not the unspecified
    // ones) and KeyHdr for the PQ and HLG transfers.
    void Colour(uint32_t stream, const ColourDescription& colour);
    void Default(uint32_t stream, bool value);
    void Forced(uint32_t stream, bool value);

    // --- lists -----------------------------------------------------------
    // Append one item and count it (KeySubtitleCount, KeyChapterCount);
    // false when the list already holds ZAN_MAX_ITEMS items (the item is
    // then not recorded, and a walk can stop).
    bool AddSubtitle(std::u16string_view codec, std::u16string_view language, bool forced);
    bool AddChapter(uint32_t startMs, std::u16string_view title);
    uint32_t SubtitleCount() const { return store_.GetU32(ZAN_KeySubtitleCount); }
    uint32_t ChapterCount() const { return store_.GetU32(ZAN_KeyChapterCount); }

    // --- tags and picture facts ------------------------------------------
    // A text key (the tag keys 101 to 109 or a text fact: album artist,
    // composer, date, comment, encoder, location, date original, make,
    // model): blanks and NULs at either end dropped, cut to kMaxText;
    // empty text sets nothing.
    void Text(uint32_t key, std::u16string_view text);
    // Track and disc numbers and totals; 0 leaves that part unset.
    void TrackNumber(uint32_t number, uint32_t total);
    void DiscNumber(uint32_t number, uint32_t total);
    // The same from text as tags store it: "3" or "3/12" (blanks around
    // the parts allowed); false when the text holds no number.
    bool TrackNumberText(std::u16string_view text);
    bool DiscNumberText(std::u16string_view text);
    void Compilation(bool value);
    // The Exif orientation, 1 to 8.
    void Orientation(uint32_t exifOrientation);
    // KeyLocation in ISO 6709 from degrees north and east (south and west
    // negative) and, when known, metres above sea level:
    // "+48.85770+002.29500+35.0/". Positions off the globe set nothing.
    void Location(double latitude, double longitude, const double* altitude = nullptr);
    // KeyLocation from ISO 6709 text as a file stores it ("+48.8577+002.2950/",
    // "+48.8577+002.2950+035.000/", degrees and minutes "+4851+00217/"):
    // latitude, longitude, an optional altitude and coordinate system, the
    // closing "/" optional. False, and nothing set, for other text.
    bool LocationText(std::u16string_view iso6709);
    // KeyDateOriginal from the Exif form "YYYY:MM:DD HH:MM:SS" and the
    // offset of OffsetTimeOriginal ("+02:00", may be empty):
    // "2024-05-01T12:34:56+02:00". False, and nothing set, for text of
    // another form.
    bool DateOriginal(std::string_view exifDateTime, std::string_view exifOffset);

private:
    bool PerStream(uint32_t stream) const;

    AttributeStore& store_;
};

}  // namespace zan
