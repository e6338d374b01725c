// The Vorbis comment block of Vorbis, Opus, Speex and FLAC streams (and
// of FLAC files): a vendor string and a list of "NAME=value" fields, every
// length a little-endian u32 before its bytes, all text UTF-8.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string_view>
#include <vector>

namespace zan {

struct VorbisCommentField {
    std::string_view name;   // before the first '='
    std::string_view value;  // after it, UTF-8
};

struct VorbisComments {
    std::string_view vendor;
    // In file order; the views point into the block that was parsed.
    std::vector<VorbisCommentField> fields;
};

// Fields read from one block; the rest of a longer list is not read.
inline constexpr size_t kMaxVorbisFields = 1024;

// nullopt when the block is too short for the vendor string and the field
// count. A field that runs past the block, or more fields than the count
// promised bytes for, end the list; fields without '=' are skipped.
std::optional<VorbisComments> ParseVorbisComments(std::span<const uint8_t> block);

}  // namespace zan
