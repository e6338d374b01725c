/*
 * Drives the WavPack parser with the unmodified fuzz bytes through RunParser.
 */
#include "FuzzSupport.h"
#include "parsers/wavpack/WavPackParser.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    zan::fuzz::RunParser(&zan::MakeParser<zan::WavPackParser>, data, size);
    return 0;
}
