// The stereo picture import plug-in's readers (JPS and MPO) over fuzz
// input in memory.
#include <cstddef>
#include <cstdint>

#include "io/ByteView.h"
#include "io/MemorySource.h"
#include "io/SourceHandle.h"
#include "plugins/StereoIngest/StereoPicture.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    zan::MemorySource memory(data, size);
    zan::SourceHandle handle(&memory);
    zan::ingest::StereoFacts facts;
    zan::ingest::ReadJps(zan::ByteView(handle), &facts);
    zan::ingest::ReadMpo(zan::ByteView(handle), &facts);
    return 0;
}
