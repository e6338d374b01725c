/*
 * Gives the same bytes and .rm path to the RealMedia parser and then, through a separate source,
 * its detector.
 */
#include "FuzzSupport.h"
#include "parsers/realmedia/RealMediaParser.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    zan::fuzz::RunParser(&zan::MakeParser<zan::RealMediaParser>, data, size, u"/fuzz/input.rm");
    zan::MemorySource memory(data, size);
    zan::SourceHandle handle(&memory);
    zan::DetectRealMedia(handle, u"/fuzz/input.rm");
    return 0;
}
