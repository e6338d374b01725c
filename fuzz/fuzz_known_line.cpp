// The command's reader of earlier output lines (--skip-known) over fuzz
// input: each line of the input is read as one earlier JSON line, and what
// it finds is checked to be of the line.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "cli/KnownLine.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string_view input(reinterpret_cast<const char*>(data), size);
    for (size_t at = 0; at <= input.size();) {
        size_t end = input.find('\n', at);
        if (end == std::string_view::npos) end = input.size();
        const std::string_view line = input.substr(at, end - at);
        zmi::KnownFacts facts;
        if (zmi::ReadKnownFacts(line, &facts)) {
            // Decoding never makes a string longer than the text it comes
            // from (an escape of six bytes gives at most three).
            if (facts.path.size() > line.size() || facts.mtime.size() > line.size()) std::abort();
        }
        at = end + 1;
    }
    return 0;
}
