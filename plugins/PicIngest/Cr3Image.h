// CR3 camera files (Canon): ISO boxes, ftyp "crx ". The movie box holds a
// "uuid" box of Canon's type (85C0B687-820F-11E0-8111-F4CE462B6A48) with
// the Exif data as TIFF structures of their own, CMT1 (IFD0), CMT2 (the
// Exif IFD), CMT4 (the GPS IFD), and one track per picture: the full-size
// JPEG preview, a small raw one, the raw image and metadata, whose sample
// entries "CRAW" give their width and height as visual sample entries do
// (16-bit, 24 and 26 bytes into the entry's payload).
#pragma once

#include "io/ByteView.h"
#include "plugins/Ingest/IngestClip.h"
#include "plugins/PicIngest/PictureHeaders.h"

namespace zan::ingest {

// The largest picture its tracks' sample entries describe.
bool ReadCr3Size(ByteView file, PictureSize* size);
// The Exif facts of the CMT boxes.
void ReadCr3Exif(ByteView file, ExifFacts* exif);

}  // namespace zan::ingest
