/*
 * Feeds the input to AacParser through RunParser, then to DetectAac over a new source and handle.
 */
#include "FuzzSupport.h"
#include "parsers/audio/AacParser.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    zan::fuzz::RunParser(&zan::MakeParser<zan::AacParser>, data, size, u"/fuzz/input.aac");
    zan::MemorySource memory(data, size);
    zan::SourceHandle handle(&memory);
    zan::DetectAac(handle, u"/fuzz/input.aac");
    return 0;
}
