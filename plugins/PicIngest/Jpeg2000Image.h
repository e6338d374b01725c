// JPEG 2000 pictures: a bare codestream (J2K, J2C: SOC FF 4F, then the SIZ
// marker segment FF 51), or the box file of JP2 and JPX/JPF (the
// signature box "jP  " 0D 0A 87 0A, ftyp with the brand "jp2 " or
// "jpx ", the header superbox "jp2h" whose "ihdr" gives height and width,
// then the codestream box "jp2c"). Exif data sits in a "uuid" box of the
// type "JpgTiffExif->JP2".
//
// SIZ: length, capabilities, then the reference grid's width and height
// and the image's offset on it (32 bits each); the image is the grid less
// the offset.
#pragma once

#include "io/ByteView.h"
#include "plugins/Ingest/IngestClip.h"

namespace zan::ingest {

bool ReadJpeg2000(ByteView file, PictureFacts* facts);

}  // namespace zan::ingest
