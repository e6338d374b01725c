/*
 * Runs the MXF parser, then its detector over a fresh source, on the same bytes and path.
 */
#include "FuzzSupport.h"
#include "parsers/mxf/MxfParser.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    zan::fuzz::RunParser(&zan::MakeParser<zan::MxfParser>, data, size, u"/fuzz/input.mxf");
    zan::MemorySource memory(data, size);
    zan::SourceHandle handle(&memory);
    zan::DetectMxf(handle, u"/fuzz/input.mxf");
    return 0;
}
