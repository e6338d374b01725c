// The stereo marker some stereo cameras leave in a JPEG's Exif data: the
// private tag F000 (ASCII) in the Exif IFD, holding one of two camera
// texts.
//
// The Exif block is an APP1 segment "Exif\0\0" followed by a TIFF
// structure (offsets count from its header); IFD0's tag 8769 points at the
// Exif IFD. The scan reads that structure loosely, as the cameras' own
// tools do: the byte order from the header's first byte alone ("I" for
// little-endian), without checking the 42 that follows, and offsets that
// point past the APP1 segment are followed as far as the file goes.
#pragma once

#include "io/ByteView.h"

namespace zan {

// True when the JPEG file's Exif IFD holds the stereo tag with one of the
// stereo texts. Walks the markers up to the first APP1 that is not Exif,
// the start of scan, or damaged data; reads the segments it passes and
// what their offsets point at.
bool HasExifStereoTag(ByteView file);

}  // namespace zan
