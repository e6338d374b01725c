#include "FuzzSupport.h"
#include "parsers/mp4/Mp4Parser.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    zan::fuzz::RunParser(&zan::MakeParser<zan::Mp4Parser>, data, size);
    return 0;
}
