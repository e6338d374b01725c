/*
 * Tries the fuzz bytes as a .wtv file, first in the parser, then in the detector.
 */
#include "FuzzSupport.h"
#include "parsers/wtv/WtvParser.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    zan::fuzz::RunParser(&zan::MakeParser<zan::WtvParser>, data, size, u"/fuzz/input.wtv");
    zan::MemorySource memory(data, size);
    zan::SourceHandle handle(&memory);
    zan::DetectWtv(handle, u"/fuzz/input.wtv");
    return 0;
}
