/*
 * Runs the WAV parser once over the raw fuzz input.
 */
#include "FuzzSupport.h"
#include "parsers/audio/WavParser.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    zan::fuzz::RunParser(&zan::MakeParser<zan::WavParser>, data, size);
    return 0;
}
