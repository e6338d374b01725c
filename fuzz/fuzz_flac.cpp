/*
 * Feeds the raw fuzz bytes to the FLAC parser through RunParser.
 */
#include "FuzzSupport.h"
#include "parsers/flac/FlacParser.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    zan::fuzz::RunParser(&zan::MakeParser<zan::FlacParser>, data, size);
    return 0;
}
