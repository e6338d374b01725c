// One JSON object per file on one line; the fields are described in
// docs/cli.md.
#include <charconv>
#include <cmath>
#include <cstring>

#include "Report.h"
#include "TimeText.h"
#include "Utf.h"

namespace zmi {
namespace {

// Appends JSON to one string and places the commas itself, using two flags instead of a stack. It
// does not check structure: callers must close what they open and follow each key with exactly one
// value.
class JsonWriter {
public:
    std::string& Out() { return out_; }

    // The comma before a pair is written here; afterKey_ then tells the value that follows to add
    // none.
    void Key(std::string_view name) {
        Comma();
        Quote(name);
        out_ += ':';
        afterKey_ = true;
    }
    void BeginObject() { Open('{'); }
    void EndObject() { Close('}'); }
    void BeginArray() { Open('['); }
    void EndArray() { Close(']'); }

    // Text that is not well-formed UTF-8 (a POSIX file name) is written with
    // U+FFFD in place of the bad bytes.
    void String(std::string_view text) {
        Comma();
        Quote(text);
    }
    void String(std::u16string_view text) { String(Utf16ToUtf8(text)); }
    void Unsigned(uint64_t value) { Raw(std::to_string(value)); }
    void Signed(int64_t value) { Raw(std::to_string(value)); }
    void Bool(bool value) { Raw(value ? "true" : "false"); }
    void Null() { Raw("null"); }
    // JSON has no NaN or infinity: those become null.
    void Double(double value) {
        if (!std::isfinite(value)) return Null();
        char buffer[64];
        // Writes the shortest digits that read back as the same double, with a point in any
        // locale. There is no terminator, so the length comes from result.ptr.
        const auto result = std::to_chars(buffer, buffer + sizeof buffer, value);
        Raw(std::string_view(buffer, static_cast<size_t>(result.ptr - buffer)));
    }

private:
    // Adds no comma, since Key and String have each called Comma first.
    void Quote(std::string_view text) {
        out_ += '"';
        // Bad bytes are replaced before escaping, so the bytes of multi-byte characters can be
        // copied one at a time.
        for (char ch : SanitizeUtf8(text)) {
            // Where char is signed, bytes from 0x80 up would be negative and pass the test for
            // control characters below.
            const auto c = static_cast<unsigned char>(ch);
            switch (c) {
                case '"': out_ += "\\\""; break;
                case '\\': out_ += "\\\\"; break;
                case '\n': out_ += "\\n"; break;
                case '\r': out_ += "\\r"; break;
                case '\t': out_ += "\\t"; break;
                default:
                    if (c < 0x20 || c == 0x7F) {
                        char escape[8];
                        std::snprintf(escape, sizeof escape, "\\u%04x", c);
                        out_ += escape;
                    } else {
                        out_ += ch;
                    }
            }
        }
        out_ += '"';
    }
    void Comma() {
        // needComma_ stays true from the key's own call, so the next key gets its comma. In
        // {"a":1,"b":2} the value 1 takes this path and "b" the one below.
        if (afterKey_) {
            afterKey_ = false;
            return;
        }
        if (needComma_) out_ += ',';
        needComma_ = true;
    }
    void Raw(std::string_view text) {
        Comma();
        out_ += text;
    }
    void Open(char c) {
        Comma();
        out_ += c;
        // The first item inside a new object or array takes no comma.
        needComma_ = false;
    }
    void Close(char c) {
        out_ += c;
        // A closed container is itself an item of its parent, so whatever follows needs a comma.
        // This also covers empty containers, and it is why no stack of states is needed.
        needComma_ = true;
    }

    std::string out_;
    bool needComma_ = false;
    bool afterKey_ = false;
};

template <class T>
T Load(const uint8_t* bytes) {
    T value;
    // Copying avoids the alignment and aliasing trouble of casting the byte pointer. The caller
    // must supply at least sizeof(T) bytes.
    std::memcpy(&value, bytes, sizeof value);
    return value;
}

std::string HexBytes(const std::vector<uint8_t>& bytes) {
    static const char kDigits[] = "0123456789abcdef";
    std::string out;
    for (uint8_t b : bytes) {
        // High half first, so 0xA5 becomes a5.
        out.push_back(kDigits[b >> 4]);
        out.push_back(kDigits[b & 15]);
    }
    return out;
}

std::string GuidText(const uint8_t* bytes) {
    const ZanGuid g = Load<ZanGuid>(bytes);
    char buffer[48];
    // The first three fields are printed as numbers, the last eight bytes in memory order. That
    // makes 36 characters, well within the buffer.
    std::snprintf(buffer, sizeof buffer, "%08X-%04X-%04X-%02X%02X-%02X%02X%02X%02X%02X%02X", g.Data1, g.Data2,
                  g.Data3, g.Data4[0], g.Data4[1], g.Data4[2], g.Data4[3], g.Data4[4], g.Data4[5], g.Data4[6],
                  g.Data4[7]);
    return buffer;
}

// Every case writes exactly one value, as the key written before the call demands; an unknown type
// becomes null.
void Value(JsonWriter& w, const AttributeReport& attr) {
    switch (attr.type) {
        // A BOOL is stored in four bytes, and any nonzero value counts as true.
        case ZAN_ATTR_BOOL: return w.Bool(Load<uint32_t>(attr.fixed) != 0);
        case ZAN_ATTR_U16: return w.Unsigned(Load<uint16_t>(attr.fixed));
        case ZAN_ATTR_U32: return w.Unsigned(Load<uint32_t>(attr.fixed));
        case ZAN_ATTR_DOUBLE: return w.Double(Load<double>(attr.fixed));
        case ZAN_ATTR_U64: return w.Unsigned(Load<uint64_t>(attr.fixed));
        case ZAN_ATTR_GUID: return w.String(GuidText(attr.fixed));
        case ZAN_ATTR_STRING: return w.String(attr.text);
        case ZAN_ATTR_BLOB:
            w.BeginObject();
            w.Key("length");
            // The full size of the blob; the hex text covers only the bytes kept in blobHead and
            // may be shorter.
            w.Unsigned(attr.size);
            w.Key("hex");
            w.String(HexBytes(attr.blobHead));
            w.EndObject();
            return;
        default: return w.Null();
    }
}

void Stream(JsonWriter& w, size_t index, const StreamReport& s) {
    w.BeginObject();
    w.Key("index");
    w.Unsigned(index);
    w.Key("kind");
    w.String(StreamKindName(s.kind));
    w.Key("codec_name");
    w.String(s.codecName);
    w.Key("codec_id");
    // The key is written either way, with null when the library gave no format, so readers can
    // rely on its presence.
    if (s.hasFormat) {
        w.Unsigned(s.codecId);
    } else {
        w.Null();
    }
    w.Key("codec_id_name");
    if (s.hasFormat && !s.codecIdName.empty()) {
        w.String(s.codecIdName);
    } else {
        w.Null();
    }
    // The kind decides which part of format is read. Streams of other kinds end after the keys
    // above.
    if (s.kind == ZAN_STREAM_AUDIO) {
        const ZanAudioFormat& a = s.format.audio;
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
    } else if (s.kind == ZAN_STREAM_VIDEO) {
        const ZanVideoFormat& v = s.format.video;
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
    w.EndObject();
}

// The time keys again, as ISO 8601 text, when the file sets any.
void TimesIso8601(JsonWriter& w, const std::vector<AttributeReport>& attributes) {
    bool any = false;
    for (const AttributeReport& attr : attributes) {
        // The value is loaded as a 32-bit number below, so a time key of another type is passed
        // over.
        if (!IsTimeKey(attr.key) || attr.type != ZAN_ATTR_U32) continue;
        // The object is opened at the first match, so a file without times gets no empty
        // times_iso8601.
        if (!any) {
            w.Key("times_iso8601");
            w.BeginObject();
            any = true;
        }
        w.Key(AttributeKeyName(attr.key));
        w.String(IsoDateTime(Load<uint32_t>(attr.fixed)));
    }
    if (any) w.EndObject();
}

}  // namespace

std::string FormatJson(const FileReport& report) {
    JsonWriter w;
    w.BeginObject();
    w.Key("path");
    w.String(report.display);
    w.Key("code");
    w.Signed(report.code);
    w.Key("type");
    w.String(MediaTypeName(report.code));
    if (!report.error.empty()) {
        w.Key("error");
        w.String(report.error);
    }
    // A check-only report ends after the code, type and any error.
    if (!report.checkOnly) {
        w.Key("has_info");
        w.Bool(report.hasObject);
        w.Key("duration_ms");
        // Null sets a missing media object apart from a real duration of 0.
        if (report.hasObject) {
            w.Unsigned(report.durationMs);
        } else {
            w.Null();
        }
        w.Key("streams");
        w.BeginArray();
        for (size_t i = 0; i < report.streams.size(); ++i) Stream(w, i, report.streams[i]);
        w.EndArray();
        w.Key("attributes");
        w.BeginObject();
        for (const AttributeReport& attr : report.attributes) {
            w.Key(AttributeKeyName(attr.key));
            Value(w, attr);
        }
        w.EndObject();
        TimesIso8601(w, report.attributes);
    }
    w.EndObject();
    // Line breaks inside strings are escaped, so this is the only raw one and each report stays on
    // one line.
    w.Out() += '\n';
    // Moves the buffer out instead of copying it; the writer is not used again.
    return std::move(w.Out());
}

}  // namespace zmi
