// Icons (ICO) and cursors (CUR): a directory of pictures of several sizes.
//
// ICONDIR: reserved 0, type (1 icon, 2 cursor) and entry count, 16-bit
// little-endian; then 16-byte entries: width and height in one byte each
// (0 for 256 or more), colour count, reserved, two 16-bit fields (planes
// and bits per pixel, or a cursor's hot spot), the image's size and
// offset. Each image is a PNG file or a bitmap without its file header,
// whose BITMAPINFOHEADER counts the AND mask in its height (twice the
// picture's).
//
// The picture reported is the largest entry; the entries whose bytes say
// 0 have their size read from the image's own header.
#pragma once

#include "io/ByteView.h"
#include "plugins/Ingest/IngestClip.h"

namespace zan::ingest {

bool ReadIcon(ByteView file, PictureFacts* facts);

// Entries looked at, and headers of entries of 256 or more read.
inline constexpr uint32_t kMaxIconEntries = 1024;
inline constexpr uint32_t kMaxIconHeaderReads = 8;

}  // namespace zan::ingest
