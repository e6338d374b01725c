#include "plugins/PicIngest/PictureReader.h"

#include <array>

#include "formats/ExifReader.h"
#include "platform/FileName.h"
#include "platform/Text.h"
#include "plugins/PicIngest/CameraRaw.h"
#include "plugins/PicIngest/FlashPix.h"
#include "plugins/PicIngest/PictureHeaders.h"

namespace zan::ingest {
namespace {

using SizeReader = bool (*)(ByteView, PictureSize*);
using FactsReader = bool (*)(ByteView, PictureFacts*);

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

// Camera raw extensions of the still-image row, with the name reported.
constexpr std::array<std::pair<std::u16string_view, std::string_view>, 19> kRawExtensions = {{
    {u"ARW", "ARW"}, {u"CR2", "CR2"}, {u"CRW", "CRW"}, {u"DCR", "DCR"}, {u"DNG", "DNG"},
    {u"ERF", "ERF"}, {u"KDC", "KDC"}, {u"MEF", "MEF"}, {u"MRW", "MRW"}, {u"NEF", "NEF"},
    {u"ORF", "ORF"}, {u"PEF", "PEF"}, {u"RAF", "RAF"}, {u"RAW", "RAW"}, {u"RW2", "RW2"},
    {u"SR2", "SR2"}, {u"SRF", "SRF"}, {u"X3F", "X3F"}, {u"PSF", "PSF"},
}};

// A camera raw file: its size through LibRaw; the Exif facts of its TIFF
// structure where it has one.
bool ReadCameraRaw(ByteView file, std::string_view codec, PictureFacts* facts) {
    PictureSize size;
    if (!ReadCameraRawSize(file, &size)) return false;
    Fill(facts, size, codec);
    ReadExifFacts(file, &facts->exif);
    return true;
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
