/*
 * Runs the picture tag parser alone, under RunParser's default path.
 */
#include "FuzzSupport.h"
#include "parsers/picture/PictureTagParser.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    zan::fuzz::RunParser(&zan::MakeParser<zan::PictureTagParser>, data, size);
    return 0;
}
