// Binary presentations (PPT, PPS, POT): a compound file whose stream
// "PowerPoint Document" is a sequence of records, each an 8-byte header
// (version in the low 4 bits and instance in the high 12 bits of a u16, a
// u16 type, a u32 length) followed by its body; a container's body (version
// 0xF) is again a sequence of records.
//
// The document container (type 1000) holds the document atom (type 1001),
// whose first field is the slide size in master units (576 per inch), and
// the slide lists (type 4080); the list of instance 0 holds one slide
// persist atom (type 1011) per slide.
//
// Only that stream is read, and only up to the end of the first document
// container (at most kMaxDocumentBytes).
#pragma once

#include <cstddef>

#include "io/ByteView.h"
#include "plugins/SlideIngest/SlideDeck.h"

namespace zan::ingest {

inline constexpr size_t kMaxDocumentBytes = size_t{32} << 20;

// False when the file is not a compound file, has no presentation stream,
// is encrypted, or holds no document container with a slide size.
bool ReadBinaryDeck(ByteView file, SlideDeck* deck);

}  // namespace zan::ingest
