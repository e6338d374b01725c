/*
 * Runs ApeParser over the input under RunParser's default path.
 */
#include "FuzzSupport.h"
#include "parsers/ape/ApeParser.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    zan::fuzz::RunParser(&zan::MakeParser<zan::ApeParser>, data, size);
    return 0;
}
