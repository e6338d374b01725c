// The signatures of the picture formats that a file's first bytes name
// for certain: HEIF and AVIF (and Canon's CR3, another ISO box file) by
// the brands of their "ftyp" box, WebP by its RIFF form, JPEG XL and JPEG
// 2000 by their codestream markers or their signature boxes, icons and
// cursors by a directory whose first entry points at a PNG or bitmap
// header inside the file.
#pragma once

#include <cstdint>

#include "io/ByteView.h"

namespace zan {

enum class PictureSignature {
    None,
    Heif,           // ftyp with a HEIF brand (heic, heix, mif1, msf1 ...)
    Avif,           // ftyp with the brand avif or avis
    Cr3,            // ftyp with the major brand "crx "
    Webp,           // "RIFF", size, "WEBP"
    JxlCodestream,  // FF 0A
    JxlContainer,   // the 12-byte box "JXL " 0D 0A 87 0A
    Jp2,            // the 12-byte box "jP  " 0D 0A 87 0A (JP2, JPX/JPF)
    J2kCodestream,  // SOC then SIZ: FF 4F FF 51
    Icon,           // ICO directory (type 1)
    Cursor,         // CUR directory (type 2)
};

// The signature the file starts with; None for every other file,
// including the picture formats whose signatures are short or absent.
// Reads the first few hundred bytes (and, for icons, the header the first
// entry points at).
PictureSignature IdentifyPicture(ByteView file);

}  // namespace zan
