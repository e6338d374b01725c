/*
 * Feeds the input to AmrParser through RunParser, then to DetectAmr over a new source and handle.
 */
#include "FuzzSupport.h"
#include "parsers/audio/AmrParser.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    zan::fuzz::RunParser(&zan::MakeParser<zan::AmrParser>, data, size, u"/fuzz/input.amr");
    zan::MemorySource memory(data, size);
    zan::SourceHandle handle(&memory);
    zan::DetectAmr(handle, u"/fuzz/input.amr");
    return 0;
}
