// The picture import plug-in's reader over fuzz input in memory. The first
// byte picks the file name's extension (TGA is read only under its own
// name), or the readers of camera raw structures that the component uses
// when LibRaw cannot open a file; LibRaw itself (camera raw names, CR3
// files by their brand) is left out: its reader is its own.
#include <cstddef>
#include <cstdint>

#include "formats/PictureSignatures.h"
#include "io/ByteView.h"
#include "io/MemorySource.h"
#include "io/SourceHandle.h"
#include "plugins/PicIngest/Cr3Image.h"
#include "plugins/PicIngest/PictureReader.h"
#include "plugins/PicIngest/RawHeaders.h"

namespace {

void ReadRawStructures(zan::ByteView file) {
    zan::ingest::PictureSize size;
    zan::ingest::ReadLargestTiffImage(file, &size);
    zan::ingest::ReadX3fSize(file, &size);
    zan::ingest::ReadCr3Size(file, &size);
    zan::ExifFacts exif;
    zan::ingest::ReadCr3Exif(file, &exif);
    zan::ingest::RafJpeg(file);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const char16_t* const kNames[] = {u"f.jpg", u"f.png", u"f.tga", u"f.fpx", u"f.tif",
                                             u"f.wmf", u"f.heic", u"f.webp", u"f.ico", nullptr};
    if (size == 0) return 0;
    const char16_t* name = kNames[data[0] % (sizeof kNames / sizeof kNames[0])];
    zan::MemorySource memory(data + 1, size - 1);
    zan::SourceHandle handle(&memory);
    zan::ByteView file(handle);
    if (name == nullptr) {
        ReadRawStructures(file);
        return 0;
    }
    if (zan::IdentifyPicture(file) == zan::PictureSignature::Cr3) return 0;
    zan::ingest::PictureFacts facts;
    zan::ingest::ReadPicture(file, name, &facts);
    return 0;
}
