/*
 * Runs DtsParser over the input under RunParser's default path.
 */
#include "FuzzSupport.h"
#include "parsers/dts/DtsParser.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    zan::fuzz::RunParser(&zan::MakeParser<zan::DtsParser>, data, size);
    return 0;
}
