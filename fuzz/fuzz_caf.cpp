/*
 * Runs CafParser over the input under RunParser's default path.
 */
#include "FuzzSupport.h"
#include "parsers/caf/CafParser.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    zan::fuzz::RunParser(&zan::MakeParser<zan::CafParser>, data, size);
    return 0;
}
