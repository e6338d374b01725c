#include "FuzzSupport.h"
#include "parsers/elementary/ElementaryVideoParser.h"

// The name picks the order in which H.264 and HEVC sets are tried; the
// first input byte chooses it.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const char16_t* name = size > 0 && (data[0] & 1) != 0 ? u"/fuzz/input.hevc" : u"/fuzz/input.h264";
    zan::fuzz::RunParser(&zan::MakeParser<zan::ElementaryVideoParser>, data, size, name);
    zan::MemorySource memory(data, size);
    zan::SourceHandle handle(&memory);
    zan::DetectElementaryVideo(handle, name);
    return 0;
}
