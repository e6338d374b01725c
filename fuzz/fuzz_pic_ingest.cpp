// The picture import plug-in's reader over fuzz input in memory. The first
// byte picks the file name's extension (TGA is read only under its own
// name); camera raw names are left out, their reader is LibRaw's.
#include <cstddef>
#include <cstdint>

#include "io/ByteView.h"
#include "io/MemorySource.h"
#include "io/SourceHandle.h"
#include "plugins/PicIngest/PictureReader.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const char16_t* const kNames[] = {u"f.jpg", u"f.png", u"f.tga", u"f.fpx", u"f.tif", u"f.wmf"};
    if (size == 0) return 0;
    const char16_t* name = kNames[data[0] % (sizeof kNames / sizeof kNames[0])];
    zan::MemorySource memory(data + 1, size - 1);
    zan::SourceHandle handle(&memory);
    zan::ingest::PictureFacts facts;
    zan::ingest::ReadPicture(zan::ByteView(handle), name, &facts);
    return 0;
}
