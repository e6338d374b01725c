#include "FuzzSupport.h"
#include "parsers/asf/AsfParser.h"
#include "parsers/asf/DvrMsParser.h"

// Both ASF-family parsers and both detectors over the same bytes. The path
// names no file, so the tag component step reads nothing.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    zan::fuzz::RunParser(&zan::MakeParser<zan::AsfParser>, data, size, u"/fuzz/input.wmv");
    zan::fuzz::RunParser(&zan::MakeParser<zan::DvrMsParser>, data, size, u"/fuzz/input.dvr-ms");
    zan::MemorySource memory(data, size);
    zan::SourceHandle handle(&memory);
    zan::DetectAsf(handle, u"/fuzz/input.wmv");
    zan::DetectDvrMs(handle, u"/fuzz/input.dvr-ms");
    return 0;
}
