// The Exif stereo tag scan of JPEG files over fuzz input in memory.
#include <cstddef>
#include <cstdint>

#include "io/ByteView.h"
#include "io/MemorySource.h"
#include "io/SourceHandle.h"
#include "parsers/picture/ExifStereoTag.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    zan::MemorySource memory(data, size);
    zan::SourceHandle handle(&memory);
    zan::HasExifStereoTag(zan::ByteView(handle));
    return 0;
}
