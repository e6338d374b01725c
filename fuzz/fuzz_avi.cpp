/*
 * Feeds the input to AviParser through RunParser, then to DetectAviOrWav with an .avi path.
 */
#include "FuzzSupport.h"
#include "parsers/avi/AviParser.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    zan::fuzz::RunParser(&zan::MakeParser<zan::AviParser>, data, size);
    zan::MemorySource memory(data, size);
    zan::SourceHandle handle(&memory);
    zan::DetectAviOrWav(handle, u"/fuzz/input.avi");
    return 0;
}
