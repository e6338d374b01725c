/*
 * Feeds the input to DvParser through RunParser, then to DetectDv over a new source and handle.
 */
#include "FuzzSupport.h"
#include "parsers/dv/DvParser.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    zan::fuzz::RunParser(&zan::MakeParser<zan::DvParser>, data, size, u"/fuzz/input.dv");
    zan::MemorySource memory(data, size);
    zan::SourceHandle handle(&memory);
    zan::DetectDv(handle, u"/fuzz/input.dv");
    return 0;
}
