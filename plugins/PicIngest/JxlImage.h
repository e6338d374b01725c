// JPEG XL pictures: a bare codestream (FF 0A), or the ISO box container
// (the box "JXL " 0D 0A 87 0A, ftyp "jxl ") that holds the codestream
// whole in "jxlc" or in parts in "jxlp" boxes (each a 4-byte part index,
// then the part), and metadata boxes such as "Exif" (a 4-byte offset of
// the TIFF header, then the Exif block). Boxes compressed into "brob"
// boxes (Brotli) are not read.
//
// After the signature the codestream starts with its size header and the
// image metadata, packed least significant bit first:
//
//   SizeHeader: small (1 bit); height as 8 x (5 bits + 1) when small, else
//   a U32 of 9, 13, 18 or 30 bits + 1 (a 2-bit selector picks the width of
//   the field); a 3-bit aspect ratio (1:1, 12:10, 4:3, 3:2, 16:9, 5:4, 2:1
//   of the height), and when it is 0 the width coded like the height.
//   ImageMetadata: all_default (1 bit); when not, extra_fields, and with
//   them the orientation (3 bits + 1, as Exif numbers it), an intrinsic
//   size, a preview header and the animation flag; then the bit depth and
//   the extra channels, the first of which is alpha when it is all default
//   or of type 0.
#pragma once

#include "io/ByteView.h"
#include "plugins/Ingest/IngestClip.h"

namespace zan::ingest {

bool ReadJxl(ByteView file, PictureFacts* facts);

}  // namespace zan::ingest
