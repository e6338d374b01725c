// The Exif facts reader over fuzz input in memory: the input is the TIFF
// structure of an Exif block, or, when it starts with FF D8, a JPEG file
// whose Exif segment is looked for first.
#include <cstddef>
#include <cstdint>

#include "formats/ExifReader.h"
#include "io/ByteView.h"
#include "io/MemorySource.h"
#include "io/SourceHandle.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    zan::MemorySource memory(data, size);
    zan::SourceHandle handle(&memory);
    zan::ByteView file(handle);
    zan::ExifFacts facts;
    if (size >= 2 && data[0] == 0xFF && data[1] == 0xD8) {
        if (const auto exif = zan::FindJpegExif(file)) zan::ReadExifFacts(*exif, &facts);
    } else {
        zan::ReadExifFacts(zan::SkipExifPrefix(file), &facts);
    }
    return 0;
}
