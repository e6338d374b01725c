// The readable report: one block per file, fields aligned.
#include <charconv>
#include <cmath>
#include <cstring>

#include "Report.h"
#include "TimeText.h"
#include "Utf.h"

namespace zmi {
namespace {

// digits is a minimum, filled with zeros: Hex(0x55, 4) gives "0x0055", and a longer value is not
// cut.
std::string Hex(uint64_t value, int digits) {
    char buffer[24];
    std::snprintf(buffer, sizeof buffer, "0x%0*llX", digits, static_cast<unsigned long long>(value));
    return buffer;
}

// to_chars writes the shortest digits that read back as the same double, whatever the locale, so
// 29.97 prints as "29.97". It adds no terminator, hence the string is built up to result.ptr.
// Infinities and NaN get fixed words first.
std::string Number(double value) {
    if (!std::isfinite(value)) return std::isnan(value) ? "nan" : (value > 0 ? "inf" : "-inf");
    char buffer[64];
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, value);
    return std::string(buffer, result.ptr);
}

std::string HexBytes(const uint8_t* bytes, size_t count) {
    std::string out;
    char pair[4];
    for (size_t i = 0; i < count; ++i) {
        std::snprintf(pair, sizeof pair, "%02x", bytes[i]);
        if (i != 0) out.push_back(' ');
        out += pair;
    }
    return out;
}

std::string Quoted(std::u16string_view text) {
    std::string out = "\"";
    // Works on UTF-8 bytes. The cast to unsigned matters where char is signed: bytes from 0x80 up
    // would be negative there and be escaped as control characters. As written, accented letters
    // pass unchanged and a tab becomes \x09.
    for (char c : Utf16ToUtf8(text)) {
        // Control characters from tag text would upset the terminal.
        if (static_cast<unsigned char>(c) < 0x20 || c == 0x7F) {
            char escape[8];
            std::snprintf(escape, sizeof escape, "\\x%02x", static_cast<unsigned char>(c));
            out += escape;
        } else {
            out.push_back(c);
        }
    }
    return out + "\"";
}

// Copies instead of casting the pointer, because a byte array need not be aligned for T. The
// caller must make sure that sizeof(T) bytes are there.
template <class T>
T Load(const uint8_t* bytes) {
    T value;
    std::memcpy(&value, bytes, sizeof value);
    return value;
}

std::string GuidText(const uint8_t* bytes) {
    const ZanGuid g = Load<ZanGuid>(bytes);
    char buffer[48];
    std::snprintf(buffer, sizeof buffer, "{%08X-%04X-%04X-%02X%02X-%02X%02X%02X%02X%02X%02X}", g.Data1, g.Data2,
                  g.Data3, g.Data4[0], g.Data4[1], g.Data4[2], g.Data4[3], g.Data4[4], g.Data4[5], g.Data4[6],
                  g.Data4[7]);
    return buffer;
}

// The type decides which member of the report is read: fixed for the numeric types and the GUID,
// text for a string, size and blobHead for a blob. A new type needs a case here and in TypeName.
std::string AttributeValue(const AttributeReport& attr) {
    switch (attr.type) {
        // A bool is held as 32 bits, and any value but 0 is "yes".
        case ZAN_ATTR_BOOL: return Load<uint32_t>(attr.fixed) != 0 ? "yes" : "no";
        case ZAN_ATTR_U16: return std::to_string(Load<uint16_t>(attr.fixed));
        case ZAN_ATTR_U32: {
            const uint32_t value = Load<uint32_t>(attr.fixed);
            if (IsTimeKey(attr.key)) return std::to_string(value) + " (" + IsoDateTime(value) + ")";
            return std::to_string(value);
        }
        case ZAN_ATTR_DOUBLE: return Number(Load<double>(attr.fixed));
        case ZAN_ATTR_U64: return std::to_string(Load<uint64_t>(attr.fixed));
        case ZAN_ATTR_GUID: return GuidText(attr.fixed);
        case ZAN_ATTR_STRING: return Quoted(attr.text);
        case ZAN_ATTR_BLOB: {
            std::string out = std::to_string(attr.size) + " bytes";
            if (!attr.blobHead.empty()) {
                out += ": " + HexBytes(attr.blobHead.data(), attr.blobHead.size());
                // size is that of the full value while blobHead holds just its beginning, so a
                // 40-byte blob with 16 bytes kept prints "40 bytes: ", 16 hex pairs and " ...".
                if (attr.size > attr.blobHead.size()) out += " ...";
            }
            return out;
        }
        default: return "(value of unknown type " + std::to_string(attr.type) + ")";
    }
}

const char* TypeName(uint32_t type) {
    switch (type) {
        case ZAN_ATTR_BOOL: return "bool";
        case ZAN_ATTR_U16: return "u16";
        case ZAN_ATTR_U32: return "u32";
        case ZAN_ATTR_DOUBLE: return "double";
        case ZAN_ATTR_U64: return "u64";
        case ZAN_ATTR_GUID: return "guid";
        case ZAN_ATTR_STRING: return "string";
        case ZAN_ATTR_BLOB: return "blob";
        default: return "?";
    }
}

// The value starts width + 1 characters after the indent: "type" with width 20 gets its colon and
// 16 spaces. A label of width or longer gets one space, so it pushes its value to the right but
// never runs into it.
void Field(std::string& out, const char* indent, const std::string& label, const std::string& value,
           size_t width = 20) {
    out += indent;
    out += label;
    out += ':';
    out.append(label.size() < width ? width - label.size() : 1, ' ');
    out += value;
    out += '\n';
}

void Stream(std::string& out, size_t index, const StreamReport& s) {
    const char* in = "    ";
    out += "  stream " + std::to_string(index) + ": " + StreamKindName(s.kind);
    if (!s.codecName.empty()) out += ", " + Quoted(s.codecName);
    out += '\n';
    // hasFormat governs the codec id alone; the format values below are printed without it, since
    // they may come from the stream information instead.
    if (s.hasFormat) {
        std::string id = Hex(s.codecId, 6);
        if (!s.codecIdName.empty()) id.append(" ").append(Quoted(s.codecIdName));
        Field(out, in, "codec id", id);
    }
    // kind selects which member of the format is read. A stream of another kind ends after its
    // heading and codec id.
    if (s.kind == ZAN_STREAM_AUDIO) {
        const ZanAudioFormat& a = s.format.audio;
        Field(out, in, "format tag", Hex(a.formatTag, 4));
        Field(out, in, "channels", std::to_string(a.channels));
        Field(out, in, "samples per second", std::to_string(a.samplesPerSec));
        Field(out, in, "bytes per second", std::to_string(a.avgBytesPerSec));
        Field(out, in, "block align", std::to_string(a.blockAlign));
        Field(out, in, "bits per sample", std::to_string(a.bitsPerSample));
        Field(out, in, "bit rate", std::to_string(a.bitRate) + " bit/s");
    } else if (s.kind == ZAN_STREAM_VIDEO) {
        const ZanVideoFormat& v = s.format.video;
        Field(out, in, "width", std::to_string(v.width));
        Field(out, in, "height", std::to_string(v.height));
        Field(out, in, "bit rate", std::to_string(v.bitRate) + " bit/s");
        Field(out, in, "frame rate", Number(v.frameRate));
        Field(out, in, "aspect", std::to_string(v.aspectX) + ":" + std::to_string(v.aspectY));
    }
}

}  // namespace

// An error gives an empty string, with one exception: a file for which Unreadable() holds, outside
// check mode, still gets its name, its type and the note that no parser read it.
std::string FormatText(const FileReport& report) {
    // A file recognised by its name still gets its block, saying it was not read.
    if (!report.error.empty() && !(report.Unreadable() && !report.checkOnly)) return {};
    const std::string type = std::to_string(report.code) + " (" + MediaTypeName(report.code) + ")";
    if (report.checkOnly) return report.display + ": " + type + '\n';
    std::string out = report.display + '\n';
    Field(out, "  ", "type", type);
    // Duration, streams and attributes need the object. Going on without it would print the
    // default 0 ms as if it had been measured.
    if (!report.hasObject) {
        out += "  (recognised, but no information object: no parser read the file)\n\n";
        return out;
    }
    Field(out, "  ", "duration", std::to_string(report.durationMs) + " ms");
    for (size_t i = 0; i < report.streams.size(); ++i) Stream(out, i, report.streams[i]);
    if (!report.attributes.empty()) out += "  attributes:\n";
    for (const AttributeReport& attr : report.attributes) {
        // The column is wider than for the other fields because the label also carries the key's
        // number.
        Field(out, "    ", AttributeKeyName(attr.key) + " (" + std::to_string(attr.key) + ")",
              AttributeValue(attr) + "  [" + TypeName(attr.type) + "]", 28);
    }
    out += '\n';
    return out;
}

}  // namespace zmi
