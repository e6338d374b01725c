// FlashPix pictures: a compound file whose first image object, the storage
// "Data Object Store 000001", holds the property set stream
// "\x05Image Contents" with the full-resolution width (property 0x01000002)
// and height (0x01000003).
#pragma once

#include "io/ByteView.h"
#include "plugins/PicIngest/PictureHeaders.h"

namespace zan::ingest {

bool ReadFlashPixSize(ByteView file, PictureSize* size);

}  // namespace zan::ingest
