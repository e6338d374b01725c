// The members of an earlier run's JSON line that a rescan matches files by:
// the line is one JSON object (as zan_DescribeJson writes it, or any writer
// that keeps its members), read at its top level only; nested values are
// stepped over without being decoded.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace zmi {

struct KnownFacts {
    int64_t schema = -1;    // -1 when missing
    std::string path;       // UTF-8
    bool hasSize = false;   // false when missing or null
    uint64_t size = 0;
    std::string mtime;      // empty when missing or null
    bool hasCode = false;
    int32_t code = 0;
    std::string reason;     // of the "error" member, empty when there is none
};

// False when the text is not one JSON object (a trailing "\r" and blanks
// allowed) or when "path" is not a string.
bool ReadKnownFacts(std::string_view line, KnownFacts* facts);

}  // namespace zmi
