// The one JSON line the command writes itself: the answer of the type
// check (--check --json), which is not a description. Everything else
// --json prints is the library's own object (zan_DescribeJson).
#include <cstdio>

#include "Report.h"
#include "Utf.h"

namespace zmi {
namespace {

std::string Quoted(std::string_view text) {
    std::string out = "\"";
    for (char ch : SanitizeUtf8(text)) {
        const auto c = static_cast<unsigned char>(ch);
        if (c == '"' || c == '\\') {
            out += '\\';
            out += ch;
        } else if (c < 0x20 || c == 0x7F) {
            char escape[8];
            std::snprintf(escape, sizeof escape, "\\u%04x", c);
            out += escape;
        } else {
            out += ch;
        }
    }
    return out + '"';
}

}  // namespace

std::string FormatCheckJson(const FileReport& report) {
    return "{\"path\":" + Quoted(report.display) + ",\"code\":" + std::to_string(report.code) +
           ",\"type\":" + Quoted(MediaTypeName(report.code)) + "}\n";
}

}  // namespace zmi
