// The stereo picture import plug-in's readers.
//
// JPS: a JPEG holding both views. An APP3 segment "_JPSJPS_" may describe
// the arrangement: the 16-bit length of the descriptor (4), then the
// descriptor, big-endian, whose low byte is the media type (0 mono,
// 1 stereo), the next the flags (1 half height, 2 half width, 4 left view
// first) and the next the layout (1 interleaved, 2 side by side, 3 over
// and under, 4 anaglyph). Without it the views stand side by side, each
// half the picture's width.
//
// MPO: JPEG pictures one after another; the first holds an APP2 segment
// "MPF\0" followed by a TIFF-structured Multi-Picture index: tag B000 the
// version, B001 the number of pictures, B002 one 16-byte entry per picture
// (attributes, size, offset from the index's header, two dependent
// pictures). The per-view size is that of the first picture.
#pragma once

#include <cstdint>
#include <string_view>

#include "io/ByteView.h"

namespace zan::ingest {

struct StereoFacts {
    // The whole picture (the first picture of an MPO).
    uint32_t width = 0;
    uint32_t height = 0;
    uint32_t viewWidth = 0;
    uint32_t viewHeight = 0;
    uint32_t views = 0;
};

bool ReadJps(ByteView file, StereoFacts* facts);
bool ReadMpo(ByteView file, StereoFacts* facts);

}  // namespace zan::ingest
