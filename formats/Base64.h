// Base64 (RFC 4648, the standard alphabet with '=' padding), as text tags
// carry binary values in it: the METADATA_BLOCK_PICTURE comment of Ogg
// streams holds a FLAC PICTURE block so.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string_view>
#include <vector>

namespace zan {

// The bytes of the text, at most maxBytes of them (the rest is not
// decoded). Line breaks and blanks between the characters are skipped, as
// some writers wrap long values; any other character outside the alphabet,
// or padding before the end, gives nullopt.
std::optional<std::vector<uint8_t>> DecodeBase64(std::string_view text, size_t maxBytes);

}  // namespace zan
