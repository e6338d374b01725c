/*
 * Checks facts that parsers hand over and writes those that pass into the attribute store, so a
 * refused value leaves its key as it was. Facts of a stream, a subtitle track or a chapter go
 * under ZAN_ITEM_KEY with an index below ZAN_MAX_ITEMS; tags and picture facts go under plain
 * keys. The helpers in the unnamed namespaces trim, cut and parse text through views and copy
 * nothing. The recorder's only state is the store, where the list counts live too.
 */
#include "core/FactRecorder.h"

#include <cctype>
#include <cmath>
#include <cstdio>
#include <string>

#include "core/ColourCodes.h"
#include "zanMediaInfo.h"

namespace zan {
namespace {

// Checks length and characters only and looks nothing up, so "eng" and "en-US" pass while "en_US",
// an empty code or "-en" is refused.
bool IsLanguageCode(std::u16string_view code) {
    if (code.empty() || code.size() > FactRecorder::kMaxLanguage) return false;
    for (char16_t c : code) {
        const bool ok = (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z') || (c >= u'0' && c <= u'9') || c == u'-';
        if (!ok) return false;
    }
    return code.front() != u'-';
}

bool IsBlank(char16_t c) { return c == u' ' || c == u'\t' || c == u'\r' || c == u'\n' || c == u'\0'; }

std::u16string_view Trimmed(std::u16string_view text) {
    while (!text.empty() && IsBlank(text.front())) text.remove_prefix(1);
    while (!text.empty() && IsBlank(text.back())) text.remove_suffix(1);
    return text;
}

// Cut to at most `units`, never between the two halves of a surrogate pair.
std::u16string_view Capped(std::u16string_view text, size_t units) {
    if (text.size() <= units) return text;
    size_t cut = units;
    // A high surrogate as the last kept unit would lose its other half, so it is dropped too: with
    // units 4096 and a pair at 4095 and 4096, the result has 4095 units.
    if (cut > 0 && text[cut - 1] >= 0xD800 && text[cut - 1] <= 0xDBFF) --cut;
    return text.substr(0, cut);
}

// A decimal number of at most nine digits from the front of text, after
// blanks; false when there is none.
bool TakeNumber(std::u16string_view& text, uint32_t* out) {
    text = Trimmed(text);
    uint32_t value = 0;
    size_t digits = 0;
    while (digits < text.size() && text[digits] >= u'0' && text[digits] <= u'9') {
        // A tenth digit refuses the whole number instead of cutting it. Nine digits reach at most
        // 999999999, so value cannot overflow uint32_t. On this path *out is not written and the
        // digits stay in text.
        if (digits == 9) return false;
        value = value * 10 + static_cast<uint32_t>(text[digits] - u'0');
        ++digits;
    }
    if (digits == 0) return false;
    text.remove_prefix(digits);
    *out = value;
    return true;
}

// Reads "3", "3/12" or " 3 / 12 ". Only the first number decides the result: "3/x" gives 3 with
// total 0 and still returns true, and text after the last number read is ignored.
bool NumberPair(std::u16string_view text, uint32_t* number, uint32_t* total) {
    *number = 0;
    *total = 0;
    if (!TakeNumber(text, number)) return false;
    text = Trimmed(text);
    if (!text.empty() && text.front() == u'/') {
        text.remove_prefix(1);
        if (!TakeNumber(text, total)) *total = 0;
    }
    return true;
}

}  // namespace

// Each setter for one stream asks this before it builds a key, so an index of ZAN_MAX_ITEMS or
// more does not reach ZAN_ITEM_KEY.
bool FactRecorder::PerStream(uint32_t stream) const { return stream < ZAN_MAX_ITEMS; }

void FactRecorder::Language(uint32_t stream, std::u16string_view code) {
    if (!PerStream(stream) || !IsLanguageCode(code)) return;
    store_.SetString(ZAN_ITEM_KEY(ZAN_KeyLanguage, stream), code);
}

void FactRecorder::Language(uint32_t stream, std::string_view ascii) {
    // Must come before the loop: wide has room for kMaxLanguage units, and the overload called
    // below checks the length only after the copy.
    if (ascii.size() > kMaxLanguage) return;
    char16_t wide[kMaxLanguage];
    // Bytes widen unsigned, so one above 0x7F becomes U+0080 to U+00FF, which IsLanguageCode then
    // refuses.
    for (size_t i = 0; i < ascii.size(); ++i) wide[i] = static_cast<unsigned char>(ascii[i]);
    Language(stream, std::u16string_view(wide, ascii.size()));
}

void FactRecorder::Rotation(uint32_t stream, uint32_t degrees) {
    // 450 is stored as 90 and 360 as 0, while 45 is dropped. Callers make a negative angle
    // positive first: -90 wraps to 4294967206, which is no multiple of 90.
    if (!PerStream(stream) || degrees % 90 != 0) return;
    store_.SetU32(ZAN_ITEM_KEY(ZAN_KeyRotation, stream), degrees % 360);
}

void FactRecorder::DisplaySize(uint32_t stream, uint32_t width, uint32_t height) {
    // Width and height are set together or not at all, so a reader does not meet one new value
    // beside an old one.
    if (!PerStream(stream) || width == 0 || height == 0) return;
    store_.SetU32(ZAN_ITEM_KEY(ZAN_KeyDisplayWidth, stream), width);
    store_.SetU32(ZAN_ITEM_KEY(ZAN_KeyDisplayHeight, stream), height);
}

void FactRecorder::BitDepth(uint32_t stream, uint32_t bits) {
    if (!PerStream(stream) || bits == 0 || bits > 32) return;
    store_.SetU32(ZAN_ITEM_KEY(ZAN_KeyBitDepth, stream), bits);
}

void FactRecorder::ChromaSubsampling(uint32_t stream, std::u16string_view sampling) {
    static constexpr std::u16string_view kKnown[] = {u"4:2:0", u"4:2:2", u"4:4:4", u"4:1:1", u"4:0:0"};
    if (!PerStream(stream)) return;
    for (std::u16string_view known : kKnown) {
        // The match is exact, with no trimming or change of form. The entries of kKnown differ, so
        // at most one store happens.
        if (sampling == known) store_.SetString(ZAN_ITEM_KEY(ZAN_KeyChromaSubsampling, stream), sampling);
    }
}

// Each part is judged alone: a missing matrix, say, does not stop the primaries from being stored.
void FactRecorder::Colour(uint32_t stream, const ColourDescription& colour) {
    if (!PerStream(stream)) return;
    // Code points are one byte in every format that carries them.
    if (colour.primaries != kColourUnspecified && colour.primaries < 256) {
        store_.SetU32(ZAN_ITEM_KEY(ZAN_KeyColorPrimaries, stream), colour.primaries);
    }
    if (colour.transfer != kColourUnspecified && colour.transfer < 256) {
        store_.SetU32(ZAN_ITEM_KEY(ZAN_KeyColorTransfer, stream), colour.transfer);
        // Written as false as well as true, but only beside a usable transfer. Without one KeyHdr
        // is left alone, which keeps "not HDR" apart from "not known".
        store_.SetBool(ZAN_ITEM_KEY(ZAN_KeyHdr, stream), IsHdrTransfer(colour.transfer) ? 1 : 0);
    }
    if (colour.matrix != kColourUnspecified && colour.matrix < 256) {
        store_.SetU32(ZAN_ITEM_KEY(ZAN_KeyColorMatrix, stream), colour.matrix);
    }
    // A value other than 0 or 1 counts as not given and leaves the range unset.
    if (colour.fullRange == 0 || colour.fullRange == 1) {
        store_.SetU32(ZAN_ITEM_KEY(ZAN_KeyColorRange, stream), static_cast<uint32_t>(colour.fullRange));
    }
}

void FactRecorder::Default(uint32_t stream, bool value) {
    if (PerStream(stream)) store_.SetBool(ZAN_ITEM_KEY(ZAN_KeyDefault, stream), value ? 1 : 0);
}

void FactRecorder::Forced(uint32_t stream, bool value) {
    if (PerStream(stream)) store_.SetBool(ZAN_ITEM_KEY(ZAN_KeyForced, stream), value ? 1 : 0);
}

// The next free index is the count in the store itself, so a second recorder over the same store
// continues the same list. A blank codec or a refused language leaves only that key unset; the
// track is still counted and its forced flag written.
bool FactRecorder::AddSubtitle(std::u16string_view codec, std::u16string_view language, bool forced) {
    const uint32_t index = SubtitleCount();
    if (index >= ZAN_MAX_ITEMS) return false;
    codec = Capped(Trimmed(codec), kMaxText);
    if (!codec.empty()) store_.SetString(ZAN_ITEM_KEY(ZAN_KeySubtitleCodec, index), codec);
    if (IsLanguageCode(language)) store_.SetString(ZAN_ITEM_KEY(ZAN_KeySubtitleLanguage, index), language);
    store_.SetBool(ZAN_ITEM_KEY(ZAN_KeySubtitleForced, index), forced ? 1 : 0);
    // Raising the count is what makes the slot taken; without it the next call would write over
    // this track.
    store_.SetU32(ZAN_KeySubtitleCount, index + 1);
    return true;
}

// Chapters keep the order of the calls; nothing is sorted and equal start times are not merged.
// The start is stored for each one, so a chapter with a blank title keeps its place and lacks only
// the title key.
bool FactRecorder::AddChapter(uint32_t startMs, std::u16string_view title) {
    const uint32_t index = ChapterCount();
    if (index >= ZAN_MAX_ITEMS) return false;
    store_.SetU32(ZAN_ITEM_KEY(ZAN_KeyChapterStart, index), startMs);
    title = Capped(Trimmed(title), kMaxText);
    if (!title.empty()) store_.SetString(ZAN_ITEM_KEY(ZAN_KeyChapterTitle, index), title);
    store_.SetU32(ZAN_KeyChapterCount, index + 1);
    return true;
}

void FactRecorder::Text(uint32_t key, std::u16string_view text) {
    // Trimming first keeps leading blanks from using up the limit. A blank that lands just before
    // the cut stays, since nothing trims again.
    text = Capped(Trimmed(text), kMaxText);
    if (!text.empty()) store_.SetString(key, text);
}

// A 0 does not clear anything: a number or total stored earlier stays, so the two can come from
// separate calls.
void FactRecorder::TrackNumber(uint32_t number, uint32_t total) {
    if (number != 0) store_.SetU32(ZAN_KeyTrackNumber, number);
    if (total != 0) store_.SetU32(ZAN_KeyTrackTotal, total);
}

void FactRecorder::DiscNumber(uint32_t number, uint32_t total) {
    if (number != 0) store_.SetU32(ZAN_KeyDiscNumber, number);
    if (total != 0) store_.SetU32(ZAN_KeyDiscTotal, total);
}

// True means that a number was read, not that one was stored: "0/12" returns true and sets only
// the total.
bool FactRecorder::TrackNumberText(std::u16string_view text) {
    uint32_t number = 0;
    uint32_t total = 0;
    if (!NumberPair(text, &number, &total)) return false;
    TrackNumber(number, total);
    return true;
}

bool FactRecorder::DiscNumberText(std::u16string_view text) {
    uint32_t number = 0;
    uint32_t total = 0;
    if (!NumberPair(text, &number, &total)) return false;
    DiscNumber(number, total);
    return true;
}

void FactRecorder::Compilation(bool value) { store_.SetBool(ZAN_KeyCompilation, value ? 1 : 0); }

void FactRecorder::Location(double latitude, double longitude, const double* altitude) {
    const bool onGlobe = latitude >= -90.0 && latitude <= 90.0 && longitude >= -180.0 && longitude <= 180.0;
    if (!onGlobe) return;  // also false for NaN
    char text[64];
    // The widths count the sign, the point and five decimals, which pads degrees to two digits for
    // latitude and three for longitude: 2.295 becomes "+002.29500".
    int n = std::snprintf(text, sizeof text, "%+09.5f%+010.5f", latitude, longitude);
    if (n <= 0) return;
    // An unusable altitude is left out and the position still stored. The bounds also keep the
    // text short: 19 characters for the position and at most 10 here fit in text[64], so n stays
    // the true length.
    if (altitude != nullptr && std::isfinite(*altitude) && *altitude > -1e6 && *altitude < 1e6) {
        const int more = std::snprintf(text + n, sizeof text - static_cast<size_t>(n), "%+.1f", *altitude);
        if (more > 0) n += more;
    }
    std::u16string wide(text, text + n);
    wide += u'/';
    store_.SetString(ZAN_KeyLocation, wide);
}

namespace {

// One signed ISO 6709 number: a sign, integer digits (a count allowed by
// the form), an optional fraction; *whole receives the value of the first
// degreeDigits digits (the degrees). Moves text past it.
bool TakeIso6709Number(std::u16string_view& text, size_t minDigits, size_t maxDigits, size_t degreeDigits,
                       uint32_t* whole) {
    // The sign is required, since it is also what separates one number from the next. On any
    // failure text and *whole stay untouched.
    if (text.empty() || (text.front() != u'+' && text.front() != u'-')) return false;
    size_t i = 1;
    uint32_t degrees = 0;
    while (i < text.size() && text[i] >= u'0' && text[i] <= u'9' && i <= maxDigits) {
        // i equals the position of the digit after the sign, so "+4851" with degreeDigits 2 gives
        // 48 and leaves the minutes out. With 0, as for an altitude, the value stays 0.
        if (i <= degreeDigits) degrees = degrees * 10 + static_cast<uint32_t>(text[i] - u'0');
        ++i;
    }
    const size_t digits = i - 1;
    // The loop stops after maxDigits digits, so a further digit here means the number is too long.
    if (digits < minDigits || digits > maxDigits || (i < text.size() && text[i] >= u'0' && text[i] <= u'9')) {
        return false;
    }
    if (i < text.size() && text[i] == u'.') {
        const size_t first = ++i;
        while (i < text.size() && text[i] >= u'0' && text[i] <= u'9' && i - first < 12) ++i;
        // A point needs 1 to 12 digits after it; a thirteenth refuses the number.
        if (i == first || (i < text.size() && text[i] >= u'0' && text[i] <= u'9')) return false;
    }
    text.remove_prefix(i);
    *whole = degrees;
    return true;
}

}  // namespace

// Works through rest piece by piece and stores only when all of it is used up:
// "+48.8577+002.2950+035.000/" gives 48, then 2, then the altitude, then the slash.
bool FactRecorder::LocationText(std::u16string_view iso6709) {
    const std::u16string_view stored = Trimmed(iso6709);
    std::u16string_view rest = stored;
    // Latitude: degrees (2 digits), with minutes (4) or seconds (6);
    // longitude 3, 5 or 7 digits; an altitude in metres.
    uint32_t latitude = 0, longitude = 0, altitude = 0;
    if (!TakeIso6709Number(rest, 2, 6, 2, &latitude) || !TakeIso6709Number(rest, 3, 7, 3, &longitude)) return false;
    // The parsed degrees carry no sign, so one upper limit covers both north and south, and
    // another both east and west.
    if (latitude > 90 || longitude > 180) return false;
    // Without a sign there is no altitude and parsing goes on; with one, a valid altitude must
    // follow.
    if (!rest.empty() && (rest.front() == u'+' || rest.front() == u'-') && !TakeIso6709Number(rest, 1, 6, 0, &altitude)) {
        return false;
    }
    if (rest.size() > 3 && rest.substr(0, 3) == u"CRS") {
        // The name of the coordinate system ends before the slash or at index 64. A longer one
        // leaves text in rest and is refused below.
        size_t i = 3;
        while (i < rest.size() && rest[i] != u'/' && i < 64) ++i;
        rest.remove_prefix(i);
    }
    if (!rest.empty() && rest.front() == u'/') rest.remove_prefix(1);
    if (!rest.empty()) return false;
    // The trimmed text is kept as the file wrote it, not rewritten in the form Location gives.
    // Each part has a length limit, so no cut is needed.
    store_.SetString(ZAN_KeyLocation, stored);
    return true;
}

bool FactRecorder::DateOriginal(std::string_view date, std::string_view offset) {
    // "YYYY:MM:DD HH:MM:SS", as Exif writes it (19 characters).
    static constexpr std::string_view kDigitsAt = "dddd:dd:dd dd:dd:dd";
    // Exactly 19 characters: a terminating NUL counted in date makes 20 and is refused, so callers
    // pass the text without it.
    if (date.size() != kDigitsAt.size()) return false;
    for (size_t i = 0; i < date.size(); ++i) {
        const bool digit = date[i] >= '0' && date[i] <= '9';
        // At a 'd' any digit will do; elsewhere the character must equal the pattern's. This tests
        // the form, not the ranges of month, day or hour.
        if (kDigitsAt[i] == 'd' ? !digit : date[i] != kDigitsAt[i]) return false;
    }
    std::u16string iso;
    for (size_t i = 0; i < date.size(); ++i) {
        // Only the colons at 4 and 7 and the blank at 10 change; those of the time, at 13 and 16,
        // are copied.
        const char c = i == 4 || i == 7 ? '-' : i == 10 ? 'T' : date[i];
        iso.push_back(static_cast<char16_t>(c));
    }
    // "+hh:mm" or "-hh:mm"; anything else is left out.
    const bool zone = offset.size() == 6 && (offset[0] == '+' || offset[0] == '-') && offset[3] == ':' &&
                      std::isdigit(static_cast<unsigned char>(offset[1])) &&
                      std::isdigit(static_cast<unsigned char>(offset[2])) &&
                      std::isdigit(static_cast<unsigned char>(offset[4])) &&
                      std::isdigit(static_cast<unsigned char>(offset[5]));
    // An offset of another form does not spoil the date, which is then stored without a zone.
    if (zone) iso.append(offset.begin(), offset.end());
    store_.SetString(ZAN_KeyDateOriginal, iso);
    return true;
}

void FactRecorder::Orientation(uint32_t exifOrientation) {
    if (exifOrientation >= 1 && exifOrientation <= 8) store_.SetU32(ZAN_KeyOrientation, exifOrientation);
}

}  // namespace zan
