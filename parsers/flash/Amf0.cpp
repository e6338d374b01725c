/*
 * Pulls the known metadata values out of a script tag and steps over the rest by type.
 * ReadScriptTag checks the tag's name, then walks the properties through ReadProperties, whose
 * visitor keeps a value or passes it to SkipAmfValue. SkipAmfValue and SkipProperties call each
 * other for nested containers, with a depth that grows at each level. They all advance the same
 * view, so a value must be consumed exactly to its end or the next key is read from the wrong
 * place.
 */
#include "parsers/flash/Amf0.h"

#include <cstring>
#include <string>

#include "core/AttributeKeys.h"

namespace zan::flv {
namespace {

enum AmfType : uint8_t {
    AmfNumber = 0,
    AmfBoolean = 1,
    AmfString = 2,
    AmfObject = 3,
    AmfNull = 5,
    AmfUndefined = 6,
    AmfReference = 7,
    AmfEcmaArray = 8,
    AmfObjectEnd = 9,
    AmfStrictArray = 10,
    AmfDate = 11,
    AmfLongString = 12,
    AmfUnsupported = 13,
    AmfXml = 15,
    AmfTypedObject = 16,
};

// BE64 has already dealt with the byte order, so copying the bits is enough: 0x4059000000000000
// becomes 100.0.
double ToDouble(uint64_t bits) {
    double d = 0;
    std::memcpy(&d, &bits, sizeof d);
    return d;
}

// Named values up to the end marker. visit(key, type) is called for each
// and returns false to stop; without a visitor every value is stepped over.
template <class Visit>
bool ReadProperties(ByteView& v, int depth, Visit visit) {
    if (depth > kMaxAmfDepth) return false;
    while (!v.AtEnd()) {
        const uint16_t keyLength = v.BE16();
        std::string key = v.Text(keyLength);
        const uint8_t type = v.U8();
        if (v.RanOut()) return false;
        // Both conditions are needed: an empty key with another type is an ordinary property and
        // goes to the visitor.
        if (keyLength == 0 && type == AmfObjectEnd) return true;
        if (!visit(key, type)) return false;
    }
    // The view ended without an end marker. SkipAmfValue passes this on as a failure, while
    // ReadScriptTag ignores it and keeps what it has.
    return false;
}

bool SkipProperties(ByteView& v, int depth) {
    return ReadProperties(v, depth, [&](const std::string&, uint8_t type) { return SkipAmfValue(v, type, depth); });
}

// The descriptive keys writers put into onMetaData (ffmpeg copies its
// -metadata tags there under their own names), compared without regard to
// case, and the attribute each goes to; 0 for any other key.
uint32_t TextKeyOf(const std::string& key) {
    // Only a copy is lowered: the caller's other comparisons, such as "duration", use the exact
    // case.
    std::string k = key;
    for (char& c : k) {
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    }
    if (k == "title") return KeyTitle;
    if (k == "artist" || k == "author") return KeyArtist;
    if (k == "genre") return KeyGenre;
    if (k == "album") return KeyAlbum;
    if (k == "copyright") return KeyRights;
    if (k == "description" || k == "comment") return KeyDescription;
    if (k == "rating") return KeyRating;
    if (k == "year" || k == "date") return KeyYear;
    return 0;
}

bool IsAudioKey(const std::string& key) {
    return key == "audiocodecid" || key == "audiosamplerate" || key == "audiosamplesize" || key == "audiodatarate" ||
           key == "stereo";
}

}  // namespace

bool SkipAmfValue(ByteView& v, uint8_t type, int depth) {
    // Limits the recursion, which nested containers of a few bytes each could otherwise drive
    // until the stack runs out.
    if (depth > kMaxAmfDepth) return false;
    switch (type) {
        case AmfNumber: return v.Skip(8);
        case AmfBoolean: return v.Skip(1);
        // The second check fails a value whose length field was itself cut off by the end of the
        // view.
        case AmfString: return v.Skip(v.BE16()) && !v.RanOut();
        case AmfObject: return SkipProperties(v, depth + 1);
        case AmfNull:
        case AmfUndefined:
        case AmfUnsupported: return true;
        case AmfReference: return v.Skip(2);
        case AmfEcmaArray: return v.Skip(4) && SkipProperties(v, depth + 1);
        case AmfStrictArray: {
            // Every value takes at least its type byte, so the view's end
            // bounds the loop whatever the count says.
            const uint32_t count = v.BE32();
            for (uint32_t i = 0; i < count; ++i) {
                const uint8_t element = v.U8();
                if (v.RanOut() || !SkipAmfValue(v, element, depth + 1)) return false;
            }
            return !v.RanOut();
        }
        case AmfDate: return v.Skip(10);
        case AmfLongString:
        case AmfXml: return v.Skip(v.BE32()) && !v.RanOut();
        case AmfTypedObject: return v.Skip(v.BE16()) && !v.RanOut() && SkipProperties(v, depth + 1);
        default: return false;
    }
}

Metadata ReadScriptTag(ByteView& tag) {
    Metadata m;
    if (tag.U8() != AmfString) return m;
    const uint16_t nameLength = tag.BE16();
    if (tag.RanOut() || tag.Text(nameLength) != "onMetaData" || tag.RanOut()) return m;
    // Set before the value is examined, so a tag with the right name counts as seen even when its
    // value is neither an array nor an object.
    m.seen = true;

    // Usually an ECMA array; some writers use an object.
    const uint8_t type = tag.U8();
    if (type == AmfEcmaArray) {
        tag.Skip(4);
    } else if (type != AmfObject) {
        return m;
    }
    ReadProperties(tag, 1, [&](const std::string& key, uint8_t valueType) {
        double value = 0;
        const uint32_t textKey = TextKeyOf(key);
        const TagField fact = TagFieldOfName(key);
        if (valueType == AmfNumber) {
            value = ToDouble(tag.BE64());
        } else if (valueType == AmfString && (textKey != 0 || fact != TagField::None)) {
            const uint16_t length = tag.BE16();
            std::string text = tag.Text(length);
            if (tag.RanOut()) return false;
            // Cut only after reading: the view has passed all of a 5000-byte text, so the next key
            // lines up although 4096 bytes are kept.
            if (text.size() > kMaxAmfText) text.resize(kMaxAmfText);
            // Entries beyond a few hundred are no tags a writer put there.
            if (fact != TagField::None && m.facts.size() < kMaxAmfFacts) m.facts.emplace_back(fact, text);
            // The move comes last because a key can belong to both lists, and the facts list has
            // copied the text by then.
            if (textKey != 0 && m.text.size() < kMaxAmfFacts) m.text.emplace_back(textKey, std::move(text));
            return true;
        } else if (!SkipAmfValue(tag, valueType, 1)) {
            return false;
        }
        if (key == "duration") {
            m.hasDuration = true;
            m.duration = value;
        } else if (key == "width") {
            m.width = value;
            m.hasVideoKeys = true;
        } else if (key == "height") {
            m.height = value;
            m.hasVideoKeys = true;
        } else if (key == "videodatarate") {
            m.videoDataRate = value;
            m.hasVideoKeys = true;
        } else if (key == "framerate") {
            m.frameRate = value;
            m.hasVideoKeys = true;
        } else if (key == "videocodecid") {
            // Leaves hasVideoKeys alone: the codec key makes FlvParser expect video but gives no
            // size or rate to fill a stream record with.
            m.announcesVideo = true;
        } else if (IsAudioKey(key)) {
            m.hasAudioKeys = true;
            if (key == "audiodatarate") {
                m.hasAudioDataRate = true;
                m.audioDataRate = value;
            }
        }
        return !tag.RanOut();
    });
    m.announcesVideo = m.announcesVideo || m.hasVideoKeys;
    return m;
}

}  // namespace zan::flv
