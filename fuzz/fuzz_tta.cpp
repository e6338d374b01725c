/*
 * Hands the raw fuzz bytes to the TTA parser through RunParser.
 */
#include "FuzzSupport.h"
#include "parsers/tta/TtaParser.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    zan::fuzz::RunParser(&zan::MakeParser<zan::TtaParser>, data, size);
    return 0;
}
