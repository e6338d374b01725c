/*
 * Runs Ac3Parser over the input under RunParser's default path.
 */
#include "FuzzSupport.h"
#include "parsers/ac3/Ac3Parser.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    zan::fuzz::RunParser(&zan::MakeParser<zan::Ac3Parser>, data, size);
    return 0;
}
