// Picture size from the fixed header of each still-image format. Every
// reader looks at the first few hundred bytes at most (FlashPix and camera
// raw files have readers of their own) and fails on a header that is cut
// short or does not carry its format's signature.
#pragma once

#include <cstdint>
#include <optional>

#include "io/ByteView.h"

namespace zan::ingest {

struct PictureSize {
    uint32_t width = 0;
    uint32_t height = 0;
};

bool ReadJpegSize(ByteView file, PictureSize* size);
bool ReadPngSize(ByteView file, PictureSize* size);
bool ReadGifSize(ByteView file, PictureSize* size);
bool ReadBmpSize(ByteView file, PictureSize* size);
bool ReadTiffSize(ByteView file, PictureSize* size);
bool ReadPsdSize(ByteView file, PictureSize* size);
bool ReadTgaSize(ByteView file, PictureSize* size);
bool ReadPcxSize(ByteView file, PictureSize* size);
bool ReadWmfSize(ByteView file, PictureSize* size);
bool ReadEmfSize(ByteView file, PictureSize* size);
bool ReadPcdSize(ByteView file, PictureSize* size);

// The payload of a PNG file's eXIf chunk (a TIFF structure), looked for
// among the chunks before the first IDAT; none without one.
std::optional<ByteView> FindPngExif(ByteView file);

}  // namespace zan::ingest
