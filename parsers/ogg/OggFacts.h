// Facts of Ogg streams beyond their records: the LANGUAGE comment of a
// stream's comment header, chapters written as comments (CHAPTER01 =
// "00:00:00.000", CHAPTER01NAME = "Title", two or three digits), and Kate
// streams (text and karaoke: subtitles), whose identification header
// names their language.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>

#include "core/AttributeStore.h"

namespace zan::ogg {

// A Kate identification header: 0x80 "kate" and three NULs (8 bytes), a
// reserved byte, the version (2), the header count, text encoding and
// directionality, a reserved byte, the granule shift, the canvas size and
// a reserved byte (4), the granule rate (8), then the language (16 bytes,
// NUL-padded) and the category (16). Returns the language (empty when
// none); nothing when the packet is no Kate header.
std::optional<std::string> ReadKateLanguage(const uint8_t* data, size_t size);

// The comment block's LANGUAGE for stream `stream` (its record index, or
// -1 for a stream without one) and, when no chapters were recorded yet,
// its chapters in the order of their numbers.
void RecordCommentFacts(const uint8_t* block, size_t size, int32_t stream, AttributeStore& attributes);

}  // namespace zan::ogg
