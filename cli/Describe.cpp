#include "Describe.h"

#include <charconv>
#include <cstdint>

#include "zanMediaInfo.h"

namespace zmi {
namespace {

// Most objects fit; a cover picture in base64 may not, and then the size
// asked for is used on the second call.
// The buffer each thread keeps for the objects: larger than nearly every
// object, a cover picture in base64 included, so that a file is described
// once; one that grew past kKeptBuffer for a very large object is let go.
constexpr size_t kFirstBuffer = 256 * 1024;
constexpr size_t kKeptBuffer = 4 * 1024 * 1024;

// A JSON string that starts at text[at] (after its opening quote), with
// the escapes the library writes decoded; false when it does not end.
bool ReadString(std::string_view text, size_t at, std::string* out) {
    out->clear();
    while (at < text.size()) {
        const char c = text[at++];
        if (c == '"') return true;
        if (c != '\\') {
            out->push_back(c);
            continue;
        }
        if (at >= text.size()) return false;
        const char e = text[at++];
        switch (e) {
            case 'n': out->push_back('\n'); break;
            case 'r': out->push_back('\r'); break;
            case 't': out->push_back('\t'); break;
            case 'u': {
                // Only control characters are written this way.
                unsigned value = 0;
                if (at + 4 > text.size() ||
                    std::from_chars(text.data() + at, text.data() + at + 4, value, 16).ptr != text.data() + at + 4) {
                    return false;
                }
                out->push_back(static_cast<char>(value));
                at += 4;
                break;
            }
            default: out->push_back(e); break;
        }
    }
    return false;
}

// The description through `describe`, into a first buffer and, when the
// object is larger, into one of the size asked for.
template <class Describe>
Description DescribeWith(Describe describe) {
    Description d;
    thread_local std::string buffer;
    if (buffer.size() < kFirstBuffer || buffer.size() > kKeptBuffer) buffer.assign(kFirstBuffer, '\0');
    uint32_t length = 0;
    d.code = describe(buffer.data(), static_cast<uint32_t>(buffer.size()), &length);
    if (length >= buffer.size()) {
        buffer.assign(size_t{length} + 1, '\0');
        d.code = describe(buffer.data(), static_cast<uint32_t>(buffer.size()), &length);
    }
    // The file may have grown between the two calls; what fitted is used.
    if (length >= buffer.size()) length = 0;
    return DescriptionOfLine(d.code, std::string(buffer.data(), length));
}

}  // namespace

Description DescriptionOfLine(int code, std::string json) {
    Description d;
    d.code = code;
    d.json = std::move(json);
    ReadError(d.json, &d.reason, &d.message);
    d.looksLike = !d.reason.empty() && d.json.find("\"looks_like\":{") != std::string::npos;
    return d;
}

Description DescribeFile(const std::u16string& path) {
    const auto* z = reinterpret_cast<const zan_char*>(path.c_str());
    return DescribeWith([z](char* buffer, uint32_t size, uint32_t* length) {
        return zan_DescribeJson(z, buffer, size, length);
    });
}

Description DescribeReader(const ZanReader* reader) {
    return DescribeWith([reader](char* buffer, uint32_t size, uint32_t* length) {
        return zan_DescribeJsonFromReader(reader, buffer, size, length);
    });
}

// The library writes the top-level "error" member before any text that
// comes from the file, and inside JSON strings every quote is escaped, so
// the first unescaped `"error":{"reason":"` is that member.
bool ReadError(std::string_view json, std::string* reason, std::string* message) {
    static constexpr std::string_view kReason = "\"error\":{\"reason\":\"";
    static constexpr std::string_view kMessage = "\"message\":\"";
    reason->clear();
    message->clear();
    const size_t at = json.find(kReason);
    if (at == std::string_view::npos) return false;
    if (!ReadString(json, at + kReason.size(), reason)) return false;
    const size_t m = json.find(kMessage, at + kReason.size() + reason->size());
    if (m == std::string_view::npos) return true;
    ReadString(json, m + kMessage.size(), message);
    return true;
}

bool IsOpenFailure(std::string_view reason) {
    return reason == "not_found" || reason == "access_denied" || reason == "sharing_violation" ||
           reason == "not_a_file" || reason == "open_failed";
}

}  // namespace zmi
