#include "plugins/PicIngest/PictureReader.h"

#include <array>

#include "platform/FileName.h"
#include "platform/Text.h"
#include "plugins/PicIngest/CameraRaw.h"
#include "plugins/PicIngest/FlashPix.h"
#include "plugins/PicIngest/PictureHeaders.h"

namespace zan::ingest {
namespace {

struct Format {
    std::string_view codec;
    bool (*read)(ByteView, PictureSize*);
};

// In the order tried; each reader checks its own signature first.
constexpr std::array kSignedFormats = {
    Format{"JPEG", &ReadJpegSize}, Format{"PNG", &ReadPngSize},  Format{"GIF", &ReadGifSize},
    Format{"BMP", &ReadBmpSize},   Format{"TIFF", &ReadTiffSize}, Format{"PSD", &ReadPsdSize},
    Format{"WMF", &ReadWmfSize},   Format{"EMF", &ReadEmfSize},  Format{"FPX", &ReadFlashPixSize},
    Format{"PCD", &ReadPcdSize},   Format{"PCX", &ReadPcxSize},
};

// Camera raw extensions of the still-image row, with the name reported.
constexpr std::array<std::pair<std::u16string_view, std::string_view>, 19> kRawExtensions = {{
    {u"ARW", "ARW"}, {u"CR2", "CR2"}, {u"CRW", "CRW"}, {u"DCR", "DCR"}, {u"DNG", "DNG"},
    {u"ERF", "ERF"}, {u"KDC", "KDC"}, {u"MEF", "MEF"}, {u"MRW", "MRW"}, {u"NEF", "NEF"},
    {u"ORF", "ORF"}, {u"PEF", "PEF"}, {u"RAF", "RAF"}, {u"RAW", "RAW"}, {u"RW2", "RW2"},
    {u"SR2", "SR2"}, {u"SRF", "SRF"}, {u"X3F", "X3F"}, {u"PSF", "PSF"},
}};

bool Fill(PictureFacts* facts, const PictureSize& size, std::string_view codec) {
    facts->width = size.width;
    facts->height = size.height;
    facts->codec = codec;
    return true;
}

}  // namespace

bool ReadPicture(ByteView file, std::u16string_view path, PictureFacts* facts) {
    const std::u16string_view extension = GetExtension(path);
    PictureSize size;
    bool rawName = false;
    for (const auto& [raw, codec] : kRawExtensions) {
        if (EqualsNoCase(extension, raw)) {
            if (ReadCameraRawSize(file, &size)) return Fill(facts, size, codec);
            rawName = true;
            break;
        }
    }
    for (const Format& format : kSignedFormats) {
        // Most raw files are TIFF-structured with a preview in IFD0: the
        // TIFF reader would report the preview's size.
        if (rawName && format.read == &ReadTiffSize) continue;
        if (format.read(file, &size)) return Fill(facts, size, format.codec);
    }
    if (EqualsNoCase(extension, u"TGA") && ReadTgaSize(file, &size)) return Fill(facts, size, "TGA");
    return false;
}

}  // namespace zan::ingest
