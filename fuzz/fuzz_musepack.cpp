/*
 * Passes the fuzz bytes unchanged to the Musepack parser through RunParser.
 */
#include "FuzzSupport.h"
#include "parsers/musepack/MusepackParser.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    zan::fuzz::RunParser(&zan::MakeParser<zan::MusepackParser>, data, size);
    return 0;
}
