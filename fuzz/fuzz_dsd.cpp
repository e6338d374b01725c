// Both DSD families over the same input: DSF and DSDIFF.
#include "FuzzSupport.h"
#include "parsers/dsd/DffParser.h"
#include "parsers/dsd/DsfParser.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    zan::fuzz::RunParser(&zan::MakeParser<zan::DsfParser>, data, size);
    zan::fuzz::RunParser(&zan::MakeParser<zan::DffParser>, data, size);
    return 0;
}
