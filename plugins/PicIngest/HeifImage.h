// HEIF and AVIF pictures: ISO box files whose "meta" box describes items.
//
//     meta  (full box)  hdlr "pict"
//           pitm        the primary item's id
//           iinf        one infe per item: id, type (hvc1, av01, grid,
//                       iden, iovl, Exif ...), hidden flag
//           iloc        where each item's data lies: extents in the file
//                       (construction method 0) or in idat (1)
//           iref        typed references between items: dimg (a derived
//                       image's inputs, the tiles of a grid), thmb (a
//                       thumbnail of), auxl (an auxiliary image, such as
//                       alpha, of), cdsc (metadata describing)
//           iprp/ipco   the properties, numbered from 1: ispe (the
//                       image's width and height), irot (quarter turns
//                       anticlockwise), imir (a mirror), auxC (an
//                       auxiliary image's kind) ...
//           iprp/ipma   which properties belong to which item
//
// The picture is the primary item: its size is its ispe (for a grid
// without one, the grid's output size from its data), its turn and mirror
// its irot and imir. The images of the file are the image items that are
// not hidden, no derived image's input, no thumbnail and no auxiliary
// image. The Exif facts come from the Exif item that describes the
// primary one (or the first): 4 bytes giving the offset of the TIFF
// header in what follows, then the Exif block. An image sequence (AVIF
// "avis", HEIF "msf1") also holds a track of frames, whose sample count is
// its frame count. Nothing is decoded; the meta box is read once, and
// counts are capped.
#pragma once

#include "io/ByteView.h"
#include "plugins/Ingest/IngestClip.h"

namespace zan::ingest {

// The picture of a HEIF or AVIF file; false when the file has no meta box
// with a primary image item and its size.
bool ReadHeif(ByteView file, PictureFacts* facts);

}  // namespace zan::ingest
