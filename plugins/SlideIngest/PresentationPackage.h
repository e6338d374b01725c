// Presentations stored as Office Open XML packages (PPTX, PPTM, PPSX, PPSM,
// POTX): a zip archive whose part ppt/presentation.xml holds the slide size
// (p:sldSz, cx and cy in EMU, 914400 per inch) and the slide list
// (p:sldIdLst, one p:sldId per slide).
//
// The archive is read through libzip over the bounded reader: libzip reads
// the central directory, and only presentation.xml is inflated, up to
// kMaxPresentationXml bytes; a larger part (stated or actual) is refused.
#pragma once

#include <cstddef>

#include "io/ByteView.h"
#include "plugins/SlideIngest/SlideDeck.h"

namespace zan::ingest {

inline constexpr size_t kMaxPresentationXml = size_t{8} << 20;

// False when the file is not a zip archive libzip can open, has no
// presentation part, the part is encrypted or too large, or its XML holds
// no slide size.
bool ReadPackageDeck(ByteView file, SlideDeck* deck);

// The slide size and count from the XML of presentation.xml.
bool ParsePresentationXml(const char* xml, size_t size, SlideDeck* deck);

}  // namespace zan::ingest
