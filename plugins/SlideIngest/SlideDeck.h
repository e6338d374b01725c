// What the slide import plug-in reads from a presentation: the slide size in
// pixels (at 96 dots per inch) and the number of slides. Each slide counts
// as a picture shown for a fixed time.
#pragma once

#include <cstdint>

#include "io/ByteView.h"

namespace zan::ingest {

struct SlideDeck {
    uint32_t width = 0;
    uint32_t height = 0;
    uint32_t slides = 0;
};

// Time each slide is shown, in milliseconds.
inline constexpr uint32_t kSlideMs = 5000;

// The deck's duration: kSlideMs per slide, saturated at the u32 maximum.
uint32_t DeckDurationMs(const SlideDeck& deck);

// Reads a presentation by its content: an Office Open XML package (zip) or
// a binary presentation (compound file). False for anything else, an
// encrypted document, or a deck without a slide size.
bool ReadSlideDeck(ByteView file, SlideDeck* deck);

}  // namespace zan::ingest
