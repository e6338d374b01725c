// Camera raw files through LibRaw: the file is identified and its
// metadata read (open_datastream), the sensor data is never unpacked. The
// size reported is LibRaw's image size (the visible area, before any
// rotation). Built without LibRaw, no raw file can be read.
#pragma once

#include <string_view>

#include "io/ByteView.h"
#include "plugins/PicIngest/PictureHeaders.h"

namespace zan::ingest {

// True when this build reads camera raw files.
bool CameraRawSupported();
bool ReadCameraRawSize(ByteView file, PictureSize* size);

}  // namespace zan::ingest
