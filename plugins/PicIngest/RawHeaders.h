// Camera raw files read from their own structures, for the files LibRaw
// cannot open (a build without the format, raw data stripped from the
// file). The size reported is the same kind as LibRaw's: the picture the
// sensor records, as stored, before any turn; here it is the largest image
// the file describes (the raw image where its directory states a size,
// else the full-size preview the camera made from it).
//
// TIFF-based raw files (CR2, NEF, NRW, ARW, SR2, DNG, PEF, ORF, ERF, 3FR,
// MOS, SRW ...): every IFD along the IFD0 chain and their SubIFDs (tag
// 014A), each image's ImageWidth and ImageLength (256, 257), or the frame
// header of the JPEG that JPEGInterchangeFormat (0201) points at. CR2's raw
// image states no size in its directory: its strip is a lossless JPEG whose
// frame header does (samples per line x components, lines).
//
// X3F (Sigma, Foveon): the header "FOVb", a version, a 16-byte id, mark
// bits, then the image's columns and rows (little-endian 32-bit).
//
// RAF (Fujifilm): "FUJIFILMCCD-RAW ", and at offset 84 the offset and
// length of a JPEG picture that carries the Exif data.
#pragma once

#include <optional>

#include "io/ByteView.h"
#include "plugins/PicIngest/PictureHeaders.h"

namespace zan::ingest {

bool ReadLargestTiffImage(ByteView file, PictureSize* size);
bool ReadX3fSize(ByteView file, PictureSize* size);
// The JPEG picture inside a RAF file; none for other files.
std::optional<ByteView> RafJpeg(ByteView file);

// IFDs looked at in all, and SubIFDs followed from each.
inline constexpr int kMaxRawIfds = 64;
inline constexpr int kMaxSubIfds = 16;

}  // namespace zan::ingest
