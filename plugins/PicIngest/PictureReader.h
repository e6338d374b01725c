// The picture import plug-in's reader: the size and format name of a still
// picture, from its header alone.
#pragma once

#include <cstdint>
#include <string_view>

#include "io/ByteView.h"
#include "plugins/Ingest/IngestClip.h"

namespace zan::ingest {

// The format is told by the file's signature; camera raw files (by their
// extension, or CR3 by its brand) go to LibRaw first, then to their own
// structures, and are never read as plain TIFF; TGA, which has no
// signature, is tried only for the extension TGA. False when nothing reads
// the file.
bool ReadPicture(ByteView file, std::u16string_view path, PictureFacts* facts);

}  // namespace zan::ingest
