#include "plugins/PicIngest/PictureReader.h"

#include <array>

#include "formats/ExifReader.h"
#include "formats/PictureSignatures.h"
#include "formats/TiffStructure.h"
#include "platform/FileName.h"
#include "platform/Text.h"
#include "plugins/PicIngest/CameraRaw.h"
#include "plugins/PicIngest/Cr3Image.h"
#include "plugins/PicIngest/FlashPix.h"
#include "plugins/PicIngest/HeifImage.h"
#include "plugins/PicIngest/IconImage.h"
#include "plugins/PicIngest/Jpeg2000Image.h"
#include "plugins/PicIngest/JxlImage.h"
#include "plugins/PicIngest/PictureHeaders.h"
#include "plugins/PicIngest/RawHeaders.h"
#include "plugins/PicIngest/WebpImage.h"

namespace zan::ingest {
namespace {

using SizeReader = bool (*)(ByteView, PictureSize*);
using FactsReader = bool (*)(ByteView, PictureFacts*);

// Returns true so that a successful branch can fill the facts and return in one statement.
bool Fill(PictureFacts* facts, const PictureSize& size, std::string_view codec) {
    facts->width = size.width;
    facts->height = size.height;
    facts->codec = codec;
    return true;
}

// A format whose header gives its size and nothing else.
template <SizeReader read>
bool SizeOnly(ByteView file, PictureFacts* facts) {
    PictureSize size;
    if (!read(file, &size)) return false;
    facts->width = size.width;
    facts->height = size.height;
    return true;
}

// JPEG: the frame header's size; the Exif facts of its APP1 segment.
bool ReadJpeg(ByteView file, PictureFacts* facts) {
    if (!SizeOnly<&ReadJpegSize>(file, facts)) return false;
    if (const auto exif = FindJpegExif(file)) ReadExifFacts(*exif, &facts->exif);
    return true;
}

// TIFF: the file is the Exif structure itself.
bool ReadTiff(ByteView file, PictureFacts* facts) {
    if (!SizeOnly<&ReadTiffSize>(file, facts)) return false;
    ReadExifFacts(file, &facts->exif);
    return true;
}

// PNG: an eXIf chunk before the image data holds the Exif structure.
bool ReadPng(ByteView file, PictureFacts* facts) {
    if (!SizeOnly<&ReadPngSize>(file, facts)) return false;
    if (const auto exif = FindPngExif(file)) ReadExifFacts(*exif, &facts->exif);
    return true;
}

struct Format {
    std::string_view codec;
    FactsReader read;
};

// In the order tried; each reader checks its own signature first.
constexpr std::array kSignedFormats = {
    Format{"JPEG", &ReadJpeg},
    Format{"PNG", &ReadPng},
    Format{"GIF", &SizeOnly<&ReadGifSize>},
    Format{"BMP", &SizeOnly<&ReadBmpSize>},
    Format{"TIFF", &ReadTiff},
    Format{"PSD", &SizeOnly<&ReadPsdSize>},
    Format{"WMF", &SizeOnly<&ReadWmfSize>},
    Format{"EMF", &SizeOnly<&ReadEmfSize>},
    Format{"FPX", &SizeOnly<&ReadFlashPixSize>},
    Format{"PCD", &SizeOnly<&ReadPcdSize>},
    Format{"PCX", &SizeOnly<&ReadPcxSize>},
};

// Camera raw extensions, with the name reported: those of the original
// still-image row, then the newer ones beyond it.
constexpr std::array<std::pair<std::u16string_view, std::string_view>, 27> kRawExtensions = {{
    {u"ARW", "ARW"}, {u"CR2", "CR2"}, {u"CRW", "CRW"}, {u"DCR", "DCR"}, {u"DNG", "DNG"},
    {u"ERF", "ERF"}, {u"KDC", "KDC"}, {u"MEF", "MEF"}, {u"MRW", "MRW"}, {u"NEF", "NEF"},
    {u"ORF", "ORF"}, {u"PEF", "PEF"}, {u"RAF", "RAF"}, {u"RAW", "RAW"}, {u"RW2", "RW2"},
    {u"SR2", "SR2"}, {u"SRF", "SRF"}, {u"X3F", "X3F"}, {u"PSF", "PSF"},
    {u"CR3", "CR3"}, {u"NRW", "NRW"}, {u"SRW", "SRW"}, {u"RWL", "RWL"}, {u"IIQ", "IIQ"},
    {u"3FR", "3FR"}, {u"FFF", "FFF"}, {u"MOS", "MOS"},
}};

bool IsTiffStructured(ByteView file) {
    TiffStructure tiff(file);
    return tiff.ReadCameraHeader();
}

// The size from the file's own structures when LibRaw cannot open it.
bool RawSizeWithoutLibRaw(ByteView file, PictureSize* size) {
    if (ReadX3fSize(file, size)) return true;
    if (IdentifyPicture(file) == PictureSignature::Cr3) return ReadCr3Size(file, size);
    return ReadLargestTiffImage(file, size);
}

// The Exif facts of a raw file: its TIFF structure, a CR3 file's CMT
// boxes, the JPEG picture inside a RAF file.
void ReadRawExif(ByteView file, ExifFacts* exif) {
    if (IsTiffStructured(file)) {
        ReadExifFacts(file, exif);
    } else if (IdentifyPicture(file) == PictureSignature::Cr3) {
        ReadCr3Exif(file, exif);
    } else if (const auto jpeg = RafJpeg(file)) {
        if (const auto block = FindJpegExif(*jpeg)) ReadExifFacts(*block, exif);
    }
}

// A camera raw file: its size through LibRaw, else from its own
// structures; its Exif facts.
bool ReadCameraRaw(ByteView file, std::string_view codec, PictureFacts* facts) {
    PictureSize size;
    if (!ReadCameraRawSize(file, &size) && !RawSizeWithoutLibRaw(file, &size)) return false;
    Fill(facts, size, codec);
    ReadRawExif(file, &facts->exif);
    return true;
}

// The formats beyond the original table, told by their signatures.
bool ReadBySignature(ByteView file, PictureFacts* facts) {
    switch (IdentifyPicture(file)) {
        case PictureSignature::Heif:
        case PictureSignature::Avif: return ReadHeif(file, facts);
        case PictureSignature::Cr3: return ReadCameraRaw(file, "CR3", facts);
        case PictureSignature::Webp: return ReadWebp(file, facts);
        case PictureSignature::JxlCodestream:
        case PictureSignature::JxlContainer: return ReadJxl(file, facts);
        case PictureSignature::Jp2:
        case PictureSignature::J2kCodestream: return ReadJpeg2000(file, facts);
        case PictureSignature::Icon:
        case PictureSignature::Cursor: return ReadIcon(file, facts);
        case PictureSignature::None: break;
    }
    return false;
}

}  // namespace

bool ReadPicture(ByteView file, std::u16string_view path, PictureFacts* facts) {
    const std::u16string_view extension = GetExtension(path);
    bool rawName = false;
    for (const auto& [raw, codec] : kRawExtensions) {
        if (EqualsNoCase(extension, raw)) {
            if (ReadCameraRaw(file, codec, facts)) return true;
            rawName = true;
            break;
        }
    }
    {
        PictureFacts read;
        if (ReadBySignature(file, &read)) {
            *facts = read;
            return true;
        }
    }
    for (const Format& format : kSignedFormats) {
        // Most raw files are TIFF-structured with a preview in IFD0: the
        // TIFF reader would report the preview's size.
        if (rawName && format.read == &ReadTiff) continue;
        PictureFacts read;
        if (format.read(file, &read)) {
            read.codec = format.codec;
            *facts = read;
            return true;
        }
    }
    PictureSize size;
    if (EqualsNoCase(extension, u"TGA") && ReadTgaSize(file, &size)) return Fill(facts, size, "TGA");
    return false;
}

}  // namespace zan::ingest
