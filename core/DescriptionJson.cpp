/*
 * Turns a Description into one JSON object, either measured or written to the caller's buffer.
 * Both uses run the same Object pass over a JsonWriter, so length and text come from one code
 * path. Object writes the general fields, then passes the writer to one function per section; most
 * of these read stored attributes through Find, Member and Value. A key is written just before its
 * value, and optional members are tested first, which keeps the JSON well formed. The Description
 * is held by reference and must outlive this object.
 */
#include "core/DescriptionJson.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <iterator>

#include "core/AttributeKeys.h"
#include "core/ColourCodes.h"
#include "core/IsoTime.h"
#include "core/KeyCatalogue.h"

namespace zan {
namespace {

// A host never sees more stream records than this from one object.
constexpr uint32_t kMaxStreams = 4096;

// Copies instead of casting the pointer, so neither alignment nor aliasing rules matter. T must be
// trivially copyable and no larger than the bytes behind the pointer, which are 16 for an
// attribute payload.
template <class T>
T Load(const uint8_t* bytes) {
    T value;
    std::memcpy(&value, bytes, sizeof value);
    return value;
}

void GuidText(JsonWriter& w, const uint8_t* bytes) {
    const ZanGuid g = Load<ZanGuid>(bytes);
    // The text takes 36 characters (32 hex digits and 4 hyphens) plus the NUL.
    char text[40];
    std::snprintf(text, sizeof text, "%08X-%04X-%04X-%02X%02X-%02X%02X%02X%02X%02X%02X", static_cast<unsigned>(g.Data1),
                  g.Data2, g.Data3, g.Data4[0], g.Data4[1], g.Data4[2], g.Data4[3], g.Data4[4], g.Data4[5],
                  g.Data4[6], g.Data4[7]);
    w.Utf8String(text);
}

// Stops at the first zero unit or at capacity, so an array filled to its end without a terminator
// is not overrun. The view points into the array, which has to live as long as the view is used.
std::u16string_view Units(const uint16_t* units, size_t capacity) {
    size_t n = 0;
    while (n < capacity && units[n] != 0) ++n;
    return std::u16string_view(reinterpret_cast<const char16_t*>(units), n);
}

const char* StreamKindName(uint32_t kind) {
    switch (kind) {
        case ZAN_STREAM_AUDIO: return "audio";
        case ZAN_STREAM_VIDEO: return "video";
        default: return "unknown";
    }
}

const char* FailureReason(uint32_t failure) {
    switch (failure) {
// Expands to one case per row of the failure list in the public header, so a row added there is
// handled here and in FailureText without a change. The default covers values outside the list.
#define ZAN_FAILURE_REASON_CASE(name, value, reason, text) \
    case value: return reason;
        ZAN_FAILURE_REASONS(ZAN_FAILURE_REASON_CASE)
#undef ZAN_FAILURE_REASON_CASE
        default: return "open_failed";
    }
}

const char* FailureText(uint32_t failure) {
    switch (failure) {
#define ZAN_FAILURE_TEXT_CASE(name, value, reason, text) \
    case value: return text;
        ZAN_FAILURE_REASONS(ZAN_FAILURE_TEXT_CASE)
#undef ZAN_FAILURE_TEXT_CASE
        default: return "the system refused to open it";
    }
}

// "AddOn_Ingest\PicIngest.dll" as "AddOn_Ingest/PicIngest": the same name
// on every system.
std::string ComponentName(std::u16string_view relative) {
    std::string out;
    // Works on UTF-16 units: a character outside ASCII becomes one question mark, or two when it
    // is a surrogate pair.
    for (char16_t c : relative) out.push_back(c == u'\\' ? '/' : c < 0x80 ? static_cast<char>(c) : '?');
    // The size test keeps a name that is just ".dll" from becoming empty. The comparison is
    // case-sensitive, so ".DLL" stays.
    if (out.size() > 4 && out.compare(out.size() - 4, 4, ".dll") == 0) out.resize(out.size() - 4);
    return out;
}

// Extensions of the table, which are ASCII, in lower case.
std::string LowerAscii(std::u16string_view text) {
    std::string out;
    for (char16_t c : text) {
        if (c >= u'A' && c <= u'Z') c = static_cast<char16_t>(c - u'A' + u'a');
        out.push_back(c < 0x80 ? static_cast<char>(c) : '?');
    }
    return out;
}

std::string TypeAndCode(int code) {
    return std::string(MediaTypeName(static_cast<MediaTypeCode>(code))) + " (" + std::to_string(code) + ")";
}

}  // namespace

// Without a loaded object every key looks unset. Subtitles, Chapters, Tags and Capture rely on
// this to write empty containers without testing the object themselves.
const AttrValue* DescriptionJson::Find(uint32_t key) const {
    return d_.object != nullptr ? d_.object->Attributes().FindValue(key) : nullptr;
}

size_t DescriptionJson::Measure() const {
    JsonWriter w(nullptr, 0);
    Object(w);
    return w.Length();
}

size_t DescriptionJson::Write(char* buffer, size_t capacity) const {
    // A null buffer or zero capacity has no room even for the NUL, so the call becomes a pure
    // length query.
    if (buffer == nullptr || capacity == 0) return Measure();
    // Most objects fit this: they are written once, here, and copied.
    char scratch[kScratchBytes];
    // A blob of 3072 bytes alone fills 4096 base64 characters, so an embedded picture usually
    // outgrows the scratch buffer. The writer goes on counting past the end, which is why Length
    // is usable below in either case.
    JsonWriter first(scratch, sizeof scratch);
    Object(first);
    const size_t length = first.Length();
    // Equality is a failure too, since the NUL needs its own byte: an object of 100 bytes needs a
    // capacity of 101. Testing this before any copy keeps partial JSON out of the caller's buffer.
    if (length >= capacity) {
        buffer[0] = '\0';
        return length;
    }
    if (first.Fits()) {
        std::memcpy(buffer, scratch, length);
    } else {
        // A large object (a cover picture in base64): now that it is known
        // to fit, it is written again straight into the buffer.
        JsonWriter w(buffer, capacity);
        // This second pass has to produce the same bytes as the first, because the terminator is
        // placed at the length measured then. Anything that varies between two calls of Object
        // would break that.
        Object(w);
    }
    buffer[length] = '\0';
    return length;
}

// General fields without a value are written as null instead of being left out, so a reader finds
// the same keys for every file. The exceptions are "error", present just when there is no object,
// and the optional "times_iso8601" and "missing_components" sections at the end.
void DescriptionJson::Object(JsonWriter& w) const {
    w.BeginObject();
    w.Key("schema");
    w.Unsigned(ZAN_JSON_SCHEMA);
    w.Key("path");
    if (d_.hasName) {
        w.String(d_.name);
    } else {
        w.Null();
    }
    w.Key("size");
    if (d_.hasSize) {
        w.Unsigned(d_.size);
    } else {
        w.Null();
    }
    w.Key("mtime");
    if (d_.hasModified) {
        char text[kMaxIsoTime];
        IsoUtcTime(d_.modified.seconds, d_.modified.microseconds, text);
        w.Utf8String(text);
    } else {
        w.Null();
    }
    w.Key("code");
    w.Signed(d_.code);
    w.Key("type");
    w.Utf8String(MediaTypeName(static_cast<MediaTypeCode>(d_.code)));
    if (d_.object == nullptr) Error(w);
    w.Key("has_info");
    w.Bool(d_.object != nullptr);
    w.Key("duration_ms");
    if (d_.object != nullptr) {
        // The result code of GetDuration is not examined; starting from 0 ensures that a defined
        // number is written.
        uint32_t ms = 0;
        d_.object->GetDuration(&ms);
        w.Unsigned(ms);
    } else {
        w.Null();
    }
    Streams(w);
    Subtitles(w);
    Chapters(w);
    Tags(w);
    Capture(w);
    Attributes(w);
    Times(w);
    MissingComponents(w);
    w.EndObject();
}

void DescriptionJson::Error(JsonWriter& w) const {
    // Error runs when no object was loaded, so a failure of None would contradict the rest of the
    // output. It is reported as Unreadable.
    const uint32_t failure = d_.failure == ZAN_FAILURE_None ? uint32_t{ZAN_FAILURE_Unreadable} : d_.failure;
    std::string message;
    switch (failure) {
        case ZAN_FAILURE_NotRecognised:
            if (d_.looksLike != 0) {
                message = "not recognised by its name; looks like " + TypeAndCode(static_cast<int>(d_.looksLike));
                if (!d_.looksLikeExtension.empty()) message += ": rename to ." + LowerAscii(d_.looksLikeExtension);
            } else {
                message = FailureText(failure);
            }
            break;
        case ZAN_FAILURE_Unreadable:
            message = "recognised as " + TypeAndCode(d_.code) +
                      (d_.noParser ? " by its name; this library has no parser for it"
                                   : " by its name, but no parser could read it");
            break;
        case ZAN_FAILURE_ComponentMissing:
            message = "recognised as " + TypeAndCode(d_.code) + " by its name, but the component";
            for (size_t i = 0; i < d_.missingComponents.size(); ++i) {
                // Builds an English list: one name gives " A", three give " A, B or C". With an
                // empty list the sentence still reads "but the component it needs is missing".
                message += (i == 0 ? " " : i + 1 == d_.missingComponents.size() ? " or " : ", ");
                message += ComponentName(d_.missingComponents[i]);
            }
            message += " it needs is missing";
            break;
        default: message = FailureText(failure); break;
    }
    w.Key("error");
    w.BeginObject();
    w.Key("reason");
    w.Utf8String(FailureReason(failure));
    w.Key("message");
    w.Utf8String(message);
    // Repeats the guess from the message as separate fields, so that a program need not parse the
    // English text.
    if (failure == ZAN_FAILURE_NotRecognised && d_.looksLike != 0) {
        w.Key("looks_like");
        w.BeginObject();
        w.Key("code");
        w.Unsigned(d_.looksLike);
        w.Key("type");
        w.Utf8String(MediaTypeName(d_.looksLike));
        if (!d_.looksLikeExtension.empty()) {
            w.Key("extension");
            w.Utf8String(LowerAscii(d_.looksLikeExtension));
        }
        w.EndObject();
    }
    w.EndObject();
}

void DescriptionJson::Streams(JsonWriter& w) const {
    w.Key("streams");
    w.BeginArray();
    if (d_.object != nullptr) {
        uint32_t infoCount = 0;
        // A failed count is treated as an empty list, so the format records can still be written.
        if (d_.object->GetStreamCount(&infoCount) != ZAN_OK) infoCount = 0;
        const uint32_t formatCount = d_.object->GetFormatCount();
        // Both lists have one entry per stream; what is there is written.
        const uint32_t count = std::min(std::max(infoCount, formatCount), kMaxStreams);
        // With 2 info records and 3 formats, index 2 is still visited and is described from its
        // format alone.
        for (uint32_t i = 0; i < count; ++i) Stream(w, i, infoCount, formatCount);
    }
    w.EndArray();
}

// Describes one stream from whichever of its two records can be read. The format record wins for
// the kind and the format block; the codec name comes from the info record, and the codec id from
// the format record.
void DescriptionJson::Stream(JsonWriter& w, uint32_t index, uint32_t infoCount, uint32_t formatCount) const {
    MediaParser& object = *d_.object;
    ZanStreamInfo info{};
    const bool hasInfo = index < infoCount && object.GetStreamInfo(index, &info) == ZAN_OK;
    ZanStreamFormat format{};
    const bool hasFormat = index < formatCount && object.GetStreamFormat(index, &format) == ZAN_OK;
    // Skipping an unreadable stream leaves a gap in the numbering. The "index" member therefore
    // identifies the stream, not its position in the array.
    if (!hasInfo && !hasFormat) return;
    const uint32_t kind = hasFormat ? format.kind : info.kind;
    const ZanFormatBlock& block = hasFormat ? format.format : info.format;

    w.BeginObject();
    w.Key("index");
    w.Unsigned(index);
    w.Key("kind");
    w.Utf8String(StreamKindName(kind));
    w.Key("codec_name");
    // Unlike the codec id, a missing name is written as an empty string, not null.
    w.String(hasInfo ? Units(info.codecName, std::size(info.codecName)) : std::u16string_view());
    w.Key("codec_id");
    if (hasFormat) {
        w.Unsigned(format.codecId);
    } else {
        w.Null();
    }
    w.Key("codec_id_name");
    // Zeroed beforehand because the result of GetCodecName is not checked: a first unit still 0
    // means no name, and null is written.
    uint16_t name[128] = {};
    if (hasFormat) {
        object.GetCodecName(format.codecId, reinterpret_cast<zan_char*>(name), static_cast<uint32_t>(std::size(name)));
    }
    if (name[0] != 0) {
        // Leaves out the last unit, so at most 127 of the 128 are read as text.
        w.String(Units(name, std::size(name) - 1));
    } else {
        w.Null();
    }
    // The kind decides which member of the format block is read. A stream of another kind gets no
    // format fields at all.
    if (kind == ZAN_STREAM_AUDIO) {
        const ZanAudioFormat& a = block.audio;
        w.Key("format_tag");
        w.Unsigned(a.formatTag);
        w.Key("channels");
        w.Unsigned(a.channels);
        w.Key("samples_per_sec");
        w.Unsigned(a.samplesPerSec);
        w.Key("avg_bytes_per_sec");
        w.Unsigned(a.avgBytesPerSec);
        w.Key("block_align");
        w.Unsigned(a.blockAlign);
        w.Key("bits_per_sample");
        w.Unsigned(a.bitsPerSample);
        w.Key("bit_rate");
        w.Unsigned(a.bitRate);
    } else if (kind == ZAN_STREAM_VIDEO) {
        const ZanVideoFormat& v = block.video;
        w.Key("width");
        w.Unsigned(v.width);
        w.Key("height");
        w.Unsigned(v.height);
        w.Key("bit_rate");
        w.Unsigned(v.bitRate);
        w.Key("frame_rate");
        w.Double(v.frameRate);
        w.Key("aspect_x");
        w.Unsigned(v.aspectX);
        w.Key("aspect_y");
        w.Unsigned(v.aspectY);
    }
    StreamFacts(w, index);
    w.EndObject();
}

// The facts of one stream that the file gives (see ZAN_ITEM_FACT_KEYS).
void DescriptionJson::StreamFacts(JsonWriter& w, uint32_t index) const {
    // Item keys are laid out for indices below ZAN_MAX_ITEMS. A later stream keeps its entry in
    // the array but gets no facts.
    if (index >= ZAN_MAX_ITEMS) return;
    Member(w, "language", ZAN_ITEM_KEY(KeyLanguage, index));
    Member(w, "rotation", ZAN_ITEM_KEY(KeyRotation, index));
    Member(w, "display_width", ZAN_ITEM_KEY(KeyDisplayWidth, index));
    Member(w, "display_height", ZAN_ITEM_KEY(KeyDisplayHeight, index));
    Member(w, "bit_depth", ZAN_ITEM_KEY(KeyBitDepth, index));
    Member(w, "chroma_subsampling", ZAN_ITEM_KEY(KeyChromaSubsampling, index));
    // Ties a JSON field to the first key of its attribute block and to the function that names its
    // codes.
    struct Named {
        const char* field;
        uint32_t block;
        const char* (*name)(uint32_t);
    };
    static const Named kColour[] = {
        {"color_primaries", KeyColorPrimaries, &ColourPrimariesName},
        {"color_transfer", KeyColorTransfer, &TransferName},
        {"color_matrix", KeyColorMatrix, &MatrixName},
        {"color_range", KeyColorRange, &RangeName},
    };
    for (const Named& colour : kColour) {
        const AttrValue* v = Find(ZAN_ITEM_KEY(colour.block, index));
        // The type is tested because Load would otherwise interpret the payload of another type as
        // a 32-bit code.
        if (v == nullptr || v->type != AttrU32) continue;
        const uint32_t code = Load<uint32_t>(v->payload);
        w.Key(colour.field);
        // A code point without a name is written as its number, as text.
        if (const char* name = colour.name(code)) {
            // Transfer 16 gives "smpte2084", while the unnamed code 2 gives the string "2". The
            // field is thus a string in both cases.
            w.Utf8String(name);
        } else {
            w.Utf8String(std::to_string(code));
        }
    }
    Member(w, "hdr", ZAN_ITEM_KEY(KeyHdr, index));
    Member(w, "default", ZAN_ITEM_KEY(KeyDefault, index));
    Member(w, "forced", ZAN_ITEM_KEY(KeyForced, index));
}

void DescriptionJson::Subtitles(JsonWriter& w) const {
    w.Key("subtitles");
    w.BeginArray();
    const AttrValue* count = Find(KeySubtitleCount);
    // A count that is missing or stored under another type is taken as 0, which yields an empty
    // array.
    const uint32_t n = count != nullptr && count->type == AttrU32 ? Load<uint32_t>(count->payload) : 0;
    // The stored count is capped so that the item keys stay within their blocks. An entry whose
    // facts are all unset is still written, with its index alone, so the array length follows the
    // count.
    for (uint32_t i = 0; i < std::min(n, ZAN_MAX_ITEMS); ++i) {
        w.BeginObject();
        w.Key("index");
        w.Unsigned(i);
        Member(w, "codec_name", ZAN_ITEM_KEY(KeySubtitleCodec, i));
        Member(w, "language", ZAN_ITEM_KEY(KeySubtitleLanguage, i));
        Member(w, "forced", ZAN_ITEM_KEY(KeySubtitleForced, i));
        w.EndObject();
    }
    w.EndArray();
}

void DescriptionJson::Chapters(JsonWriter& w) const {
    w.Key("chapters");
    w.BeginArray();
    const AttrValue* count = Find(KeyChapterCount);
    const uint32_t n = count != nullptr && count->type == AttrU32 ? Load<uint32_t>(count->payload) : 0;
    // Same capping as for subtitles: chapters past ZAN_MAX_ITEMS are not listed, and a chapter
    // without a start or title keeps its entry.
    for (uint32_t i = 0; i < std::min(n, ZAN_MAX_ITEMS); ++i) {
        w.BeginObject();
        w.Key("index");
        w.Unsigned(i);
        Member(w, "start_ms", ZAN_ITEM_KEY(KeyChapterStart, i));
        Member(w, "title", ZAN_ITEM_KEY(KeyChapterTitle, i));
        w.EndObject();
    }
    w.EndArray();
}

// The tags a music library shows, under their common names.
void DescriptionJson::Tags(JsonWriter& w) const {
    static const struct {
        const char* name;
        uint32_t key;
    } kTags[] = {
        {"title", KeyTitle},
        {"artist", KeyArtist},
        {"album", KeyAlbum},
        {"album_artist", KeyAlbumArtist},
        {"genre", KeyGenre},
        {"year", KeyYear},
        {"date", KeyDate},
        {"track", KeyTrackNumber},
        {"track_total", KeyTrackTotal},
        {"disc", KeyDiscNumber},
        {"disc_total", KeyDiscTotal},
        {"composer", KeyComposer},
        {"comment", KeyComment},
        {"description", KeyDescription},
        {"rating", KeyRating},
        {"copyright", KeyRights},
        {"encoder", KeyEncoder},
        {"compilation", KeyCompilation},
        {"location", KeyLocation},
    };
    w.Key("tags");
    w.BeginObject();
    // Tags appear in table order, and those the file does not set are left out instead of being
    // written as null.
    for (const auto& tag : kTags) Member(w, tag.name, tag.key);
    w.EndObject();
}

void DescriptionJson::Capture(JsonWriter& w) const {
    w.Key("capture");
    w.BeginObject();
    Member(w, "date_original", KeyDateOriginal);
    Member(w, "make", KeyMake);
    Member(w, "model", KeyModel);
    Member(w, "orientation", KeyOrientation);
    w.EndObject();
}

void DescriptionJson::Attributes(JsonWriter& w) const {
    w.Key("attributes");
    w.BeginObject();
    if (d_.object != nullptr) {
        // Lists every stored value in ascending key order, so values already shown as tags,
        // capture data or stream facts appear here again. The key comes from the store itself, so
        // Value finds it and the name just written gets its value.
        d_.object->Attributes().ForEach([&](uint32_t key, const AttrValue&) {
            char name[kMaxKeyName];
            AttributeKeyName(key, name);
            w.Key(name);
            Value(w, key);
        });
    }
    w.EndObject();
}

// The time keys again as ISO 8601, in the local time they count in.
void DescriptionJson::Times(JsonWriter& w) const {
    bool any = false;
    for (const uint32_t key : {KeyCreationTime, KeyModificationTime}) {
        const AttrValue* v = Find(key);
        if (v == nullptr || v->type != AttrU32) continue;
        // The object is opened at the first usable time, so a file with neither key has no
        // "times_iso8601" member. The flag also tells the end of the function whether there is an
        // object to close.
        if (!any) {
            w.Key("times_iso8601");
            w.BeginObject();
            any = true;
        }
        char name[kMaxKeyName];
        AttributeKeyName(key, name);
        // Uses the same name as the "attributes" section, so a reader can match the text to the
        // raw number.
        w.Key(name);
        char text[kMaxIsoTime];
        IsoDateTime(Load<uint32_t>(v->payload), text);
        w.Utf8String(text);
    }
    if (any) w.EndObject();
}

void DescriptionJson::MissingComponents(JsonWriter& w) const {
    if (d_.missingComponents.empty()) return;
    w.Key("missing_components");
    w.BeginArray();
    for (const std::u16string& name : d_.missingComponents) w.Utf8String(ComponentName(name));
    w.EndArray();
}

void DescriptionJson::Member(JsonWriter& w, const char* name, uint32_t key) const {
    // The test has to come before the key is written: Value writes nothing for an unset key, and a
    // name without a value would be invalid JSON.
    if (Find(key) == nullptr) return;
    w.Key(name);
    Value(w, key);
}

// Writes exactly one JSON value for a key that is set, so the caller must already have written the
// member name. The stored type selects how the payload is read.
bool DescriptionJson::Value(JsonWriter& w, uint32_t key) const {
    const AttrValue* v = Find(key);
    if (v == nullptr) return false;
    switch (v->type) {
        // Booleans are read as a full 32-bit number, matching the parameter of SetBool, and any
        // nonzero value is true.
        case AttrBool: w.Bool(Load<uint32_t>(v->payload) != 0); break;
        case AttrU16: w.Unsigned(Load<uint16_t>(v->payload)); break;
        case AttrU32: w.Unsigned(Load<uint32_t>(v->payload)); break;
        case AttrDouble: w.Double(Load<double>(v->payload)); break;
        case AttrU64: w.Unsigned(Load<uint64_t>(v->payload)); break;
        case AttrGuid: GuidText(w, v->payload); break;
        case AttrString:
            // Text lies in the separate copy, not in the payload. The view is built from the
            // stored length instead of by searching for the terminator.
            w.String(std::u16string_view(reinterpret_cast<const char16_t*>(v->copy.get()), v->length));
            break;
        case AttrBlob:
            // A blob becomes an object holding its size in bytes beside the base64 text, so a
            // reader can size its buffer before decoding.
            w.BeginObject();
            w.Key("length");
            w.Unsigned(v->length);
            w.Key("base64");
            w.Base64(v->copy.get(), v->length);
            w.EndObject();
            break;
        // An unknown type still yields a value, because the member name has already been written.
        default: w.Null(); break;
    }
    return true;
}

}  // namespace zan
